#include "codec/MagickCodec.h"

#include <Magick++.h>
#include <errno.h>

#include <cmath>
#include <mutex>

#include "codec/DecodeAdmission.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "platform/base/Log.h"

namespace kn {
namespace {

void InitializeMagickOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        // The library's own guards, in case a coder allocates before our size check sees it.
        Magick::ResourceLimits::width(TImageBitmap::kMaxSide);
        Magick::ResourceLimits::height(TImageBitmap::kMaxSide);
        Magick::ResourceLimits::area(static_cast<MagickCore::MagickSizeType>(kMaxImagePixels));
    });
}

std::string MagickName(TImageFormat format) {
    switch (format) {
        case TImageFormat::Psd:
            return "PSD";
        case TImageFormat::Pcx:
            return "PCX";
        case TImageFormat::Tga:
            return "TGA";
        case TImageFormat::Jpeg2000:
            return "JP2";  // the coder tells a bare code stream from the JP2 box format itself
        case TImageFormat::Wmf:
            return "WMF";
        case TImageFormat::Gif:
            return "GIF";
        default:
            throw Error("Magick++ is not our codec for " + FormatName(format));
    }
}

int32_t DpiOf(double resolution, MagickCore::ResolutionType units) {
    if (resolution <= 0) {
        return 0;
    }
    if (units == MagickCore::PixelsPerCentimeterResolution) {
        resolution *= 2.54;
    }
    return static_cast<int32_t>(std::nearbyint(resolution));
}

TDecodedImage Decoded(Magick::Image& image) {
    TDecodedImage out;
    const bool alpha = image.matte();
    const int width = static_cast<int>(image.columns());
    const int height = static_cast<int>(image.rows());
    out.Bitmap = TImageBitmap(width, height, alpha ? TPixelFormat::Rgba32 : TPixelFormat::Rgb24);
    image.write(0, 0, width, height, alpha ? "RGBA" : "RGB", MagickCore::CharPixel,
                out.Bitmap.Data());
    DropOpaqueAlpha(out.Bitmap);
    out.FileWidth = width;
    out.FileHeight = height;
    out.DpiX = DpiOf(image.xResolution(), image.resolutionUnits());
    out.DpiY = DpiOf(image.yResolution(), image.resolutionUnits());
    out.SamplesPerPixel = out.Bitmap.HasAlpha() ? 4 : 3;
    out.BitsPerSample = 8;
    if (image.classType() == MagickCore::PseudoClass && image.colorMapSize() > 0) {
        out.SamplesPerPixel = 1;
        for (size_t i = 0; i < image.colorMapSize(); ++i) {
            const Magick::ColorRGB entry = image.colorMap(i);
            out.ColorMap.push_back(TRGB{static_cast<uint8_t>(std::lround(entry.blue() * 255)),
                                        static_cast<uint8_t>(std::lround(entry.green() * 255)),
                                        static_cast<uint8_t>(std::lround(entry.red() * 255))});
        }
    }
    return out;
}

// ImageMagick's reason without what only its developers need: the program's name in front, the
// file name in quotes and the place in its source code behind.
std::string MagickReason(std::string text) {
    const std::string client = std::string(program_invocation_short_name) + ": ";
    if (text.rfind(client, 0) == 0) {
        text.erase(0, client.size());
    }
    for (const char* tail : {" `", " @ "}) {
        const size_t at = text.find(tail);
        if (at != std::string::npos) {
            text.erase(at);
        }
    }
    return text.empty() ? "the file is damaged" : text;
}

// A decode that ran out of ImageMagick's resources (its memory limit, or a pixel cache it could
// not place within them) is refused for the memory it needed, named by `name`; an encode says
// what the library said.
[[noreturn]] void OutOfResources(const std::string& what, const std::string& name,
                                 const std::string& text) {
    LogLine(what + ": " + text);
    if (!name.empty())
        throw TooLargeToOpen(name, DecodeBudgetBytes(), true);
    throw Error(what + ": " + (text.empty() ? "out of memory" : MagickReason(text)));
}

// Runs one Magick++ call and turns its exceptions into ours, giving `reason` or, without one,
// the library's reason cut short; the library's whole text goes to the log. `name`, for a
// decode, names the file a decode that runs out of resources refuses.
template <class Action>
auto Guarded(const std::string& what, const std::string& reason, Action action,
             const std::string& name = std::string()) {
    try {
        return action();
    } catch (const Magick::ErrorResourceLimit& e) {
        OutOfResources(what, name, e.what());
    } catch (const Magick::ErrorCache& e) {
        OutOfResources(what, name, e.what());
    } catch (const Magick::Exception& e) {
        LogLine(what + ": " + e.what());
        throw Error(what + ": " + (reason.empty() ? MagickReason(e.what()) : reason));
    } catch (const std::bad_alloc&) {
        OutOfResources(what, name, "");
    }
}

}  // namespace

TDecodeResult DecodeWithMagick(std::span<const uint8_t> bytes, TImageFormat format,
                               const std::string& name, const TDecodeRequest& request) {
    InitializeMagickOnce();
    const std::string what = "Cannot load \"" + name + "\" as " + FormatName(format);
    if (!request.All && request.Index != 0) {
        throw Error("Cannot load \"" + name + "\": it holds no picture number " +
                    std::to_string(request.Index + 1));
    }
    // A metafile is drawn at the resolution of the screens it was made for, so its logical
    // size becomes its size in pixels.
    const bool metafile = format == TImageFormat::Wmf;
    return Guarded(
        what, UnreadableReason(format),
        [&] {
            const Magick::Blob blob(bytes.data(), bytes.size());
            Magick::Image probe;
            probe.quiet(true);
            if (metafile) {
                probe.density(Magick::Geometry(96, 96));
            }
            probe.magick(MagickName(format));
            probe.subImage(0);
            probe.subRange(1);
            probe.ping(blob);
            CheckDeclaredSize(probe.columns(), probe.rows(), name);
            // Where the headers told the probes nothing, ImageMagick's own reading of them: its
            // pixel cache of four 16-bit channels and the bitmap kept.
            CheckDecodeBudget(name, uint64_t(probe.columns()) * uint64_t(probe.rows()) * 12);

            Magick::Image image;
            image.quiet(true);
            if (metafile) {
                image.density(Magick::Geometry(96, 96));
            }
            image.magick(MagickName(format));
            // A PSD holds the composite first and its layers after it: only the composite is ours.
            image.subImage(0);
            image.subRange(1);
            image.read(blob);
            CheckDeclaredSize(image.columns(), image.rows(), name);
            TDecodeResult result;
            result.Images.push_back(Decoded(image));
            result.ImageCount = 1;
            return result;
        },
        name);
}

std::vector<uint8_t> EncodeWithMagick(const TImageBitmap& bitmap, TImageFormat format,
                                      const TImageParams& params, const std::string& name) {
    InitializeMagickOnce();
    if (bitmap.Empty()) {
        throw Error("Cannot save \"" + name + "\": the picture is empty");
    }
    const std::string what = "Cannot save \"" + name + "\" as " + FormatName(format);
    return Guarded(what, std::string(), [&] {
        // A GIF carries transparency only as its transparent colour, and only when asked to.
        const bool keepAlpha = bitmap.HasAlpha() && format != TImageFormat::Gif;
        std::vector<uint8_t> rgb;
        const void* pixels = bitmap.Data();
        if (bitmap.HasAlpha() && !keepAlpha) {
            rgb.reserve(size_t(bitmap.Width()) * bitmap.Height() * 3);
            for (size_t i = 0; i < bitmap.SizeBytes(); i += 4) {
                rgb.insert(rgb.end(), bitmap.Data() + i, bitmap.Data() + i + 3);
            }
            pixels = rgb.data();
        }
        Magick::Image image(bitmap.Width(), bitmap.Height(), keepAlpha ? "RGBA" : "RGB",
                            MagickCore::CharPixel, pixels);
        image.quiet(true);
        image.magick(MagickName(format));
        switch (format) {
            case TImageFormat::Gif:
                if (params.GifTransparent) {
                    const TRGB c = params.GifTransparentColor;
                    const Magick::ColorRGB colour(c.r / 255.0, c.g / 255.0, c.b / 255.0);
                    image.transparent(colour);
                    // The palette entry of the transparent index keeps the picked colour.
                    image.modifyImage();
                    image.image()->transparent_color = static_cast<MagickCore::PixelPacket>(colour);
                }
                image.interlaceType(params.GifInterlaced ? MagickCore::LineInterlace
                                                         : MagickCore::NoInterlace);
                break;
            case TImageFormat::Tga:
                image.compressType(params.TgaCompressed ? MagickCore::RLECompression
                                                        : MagickCore::NoCompression);
                break;
            case TImageFormat::Pcx:
                image.compressType(MagickCore::RLECompression);
                break;
            default:
                break;
        }
        Magick::Blob blob;
        image.write(&blob);
        const auto* data = static_cast<const uint8_t*>(blob.data());
        return std::vector<uint8_t>(data, data + blob.length());
    });
}

void SetMagickDecodeLimits(uint64_t memoryBytes, double lifetimeSeconds) {
    InitializeMagickOnce();
    // The pixel cache in memory only: never on disk, where it would take the user's space.
    Magick::ResourceLimits::memory(memoryBytes);
    Magick::ResourceLimits::map(memoryBytes);
    Magick::ResourceLimits::disk(0);
    Magick::ResourceLimits::thread(1);
    // ImageMagick counts this time from its first pixel cache on: the process's life, not one
    // decode's (those have limits of their own).
    MagickCore::SetMagickResourceLimit(MagickCore::TimeResource,
                                       static_cast<MagickCore::MagickSizeType>(lifetimeSeconds));
}

void LoadMagickReaders() {
    InitializeMagickOnce();
    for (const char* name : {"PSD", "PCX", "TGA", "JP2", "J2K", "JPC", "WMF"}) {
        try {
            Magick::CoderInfo info(name);
        } catch (const std::exception&) {
        }
    }
}

void LoadMagickWriters() {
    InitializeMagickOnce();
    for (const char* name : {"GIF", "TGA", "PCX"}) {
        try {
            Magick::CoderInfo info(name);
        } catch (const std::exception&) {
        }
    }
}

}  // namespace kn
