/*
 * Decodes a file's pictures in this process and shapes them as a TPictureRequest asks. A JPEG has
 * exactly one picture: it is decoded at the requested eighths, and decoded once more at
 * PreviewEighths for the preview. Other formats go through DecodePixels, which picks Qt, Magick++
 * or the EMF reader from the format's table row; each picture then gets the Orientation of its
 * TIFF page. When a preview is wanted, the last picture's whole bitmap becomes the preview. Only
 * afterwards does Shape fit every picture into the box and turn it upright.
 */
#include "codec/LocalDecode.h"

#include <new>

#include "codec/EmfCodec.h"
#include "codec/JpegRoute.h"
#include "codec/MagickCodec.h"
#include "codec/QtCodec.h"
#include "codec/TiffCodec.h"
#include "metadata/ImageParams.h"
#include "platform/base/Error.h"
#include "platform/bitmap/Geometry.h"
#include "platform/bitmap/Resample.h"

namespace kn {
namespace {

// The codec comes from the Reader column of the format's table row; a missing row or any other
// reader falls through to the error below.
TDecodeResult DecodePixels(std::span<const uint8_t> bytes, TImageFormat format,
                           const std::string& name, const TDecodeRequest& request) {
    const TImageFormatRow* row = ImageFormatRowOf(format);
    switch (row != nullptr ? row->Reader : TImageCodecKind::None) {
        case TImageCodecKind::Qt:
            return DecodeWithQt(bytes, format, name, request);
        case TImageCodecKind::Magick:
            return DecodeWithMagick(bytes, format, name, request);
        case TImageCodecKind::Emf:
            // The EMF reader gives a single picture, so a one-picture request may only ask for
            // index 0.
            if (!request.All && request.Index != 0) {
                throw Error("Cannot load \"" + name + "\": it holds no picture number " +
                            std::to_string(request.Index + 1));
            }
            return DecodeEmf(bytes, name);
        default:
            break;
    }
    throw Error("Cannot load \"" + name + "\": its extension names no image format we read");
}

// The JPEG reader fills `params` with the file's size, orientation and resolution as it decodes,
// and these are copied into the result beside the scaled bitmap.
TDecodedImage DecodeJpeg(std::span<const uint8_t> bytes, const std::string& name, int32_t eighths,
                         int32_t dctMethod, double maxSeconds) {
    TImageParams params;
    params.JpegDctMethod = dctMethod;
    TDecodedImage decoded;
    decoded.Bitmap = DecodeJpegHere(bytes, name, params, eighths, maxSeconds);
    decoded.FileWidth = params.FileWidth;
    decoded.FileHeight = params.FileHeight;
    decoded.Orientation = params.Orientation;
    decoded.DpiX = params.DpiX;
    decoded.DpiY = params.DpiY;
    return decoded;
}

// The EXIF Orientation of a TIFF's page; 1 for the other formats, whose files state none.
int32_t OrientationOf(std::span<const uint8_t> bytes, TImageFormat format, int32_t index) {
    if (format != TImageFormat::Tiff)
        return 1;
    TImageParams params;
    ReadTiffMetadata(bytes, params, index);
    return params.Orientation;
}

// A copy of the picture fitted into box x box (whole without a box).
TImageBitmap FittedCopy(const TImageBitmap& picture, int32_t box) {
    // A copy is made because the whole bitmap stays with the preview; resampling happens only when
    // the fitted size differs from the picture's own.
    const TThumbnailSize size = FitThumbnail(picture.Width(), picture.Height(), box);
    if (box <= 0 || (size.Width == picture.Width() && size.Height == picture.Height()))
        return picture.Clone();
    return Resample(picture, size.Width, size.Height, rfLanczos3);
}

// The picture as the request wants it delivered.
void Shape(TDecodedImage& picture, int32_t box, bool upright) {
    if (box > 0)
        picture.Bitmap = FitIntoBox(std::move(picture.Bitmap), box);
    if (upright)
        ApplyExifOrientation(picture.Bitmap, picture.Orientation);
}

}  // namespace

TLocalPictures DecodeHere(std::span<const uint8_t> bytes, TImageFormat format,
                          const std::string& name, const TPictureRequest& request,
                          double maxSeconds) {
    if (format == TImageFormat::Unknown)
        throw Error("Cannot load \"" + name + "\": its extension names no image format we know");
    TLocalPictures out;
    if (format == TImageFormat::Jpeg) {
        // With All, a JPEG gives its one picture only if MaxPictures is at least 1; otherwise only
        // Index 0 exists, so Index 2 raises "no picture number 3".
        if (request.All ? request.MaxPictures < 1 : request.Index != 0)
            throw Error("Cannot load \"" + name + "\": it holds no picture number " +
                        std::to_string(request.Index + 1));
        out.Images.push_back(
            DecodeJpeg(bytes, name, request.Eighths, request.JpegDctMethod, maxSeconds));
        if (request.PreviewEighths > 0) {
            // A preview that fails to decode is dropped, leaving Preview empty, so the main
            // picture is still delivered.
            try {
                out.Preview = DecodeJpeg(bytes, name, request.PreviewEighths, request.JpegDctMethod,
                                         maxSeconds);
            } catch (const Error&) {
            }
        }
    } else {
        TDecodeRequest decode;
        decode.All = request.All;
        decode.Index = request.Index;
        decode.MaxPictures = request.MaxPictures;
        decode.MaxSeconds = maxSeconds;
        TDecodeResult result = DecodePixels(bytes, format, name, decode);
        out.ImageCount = result.ImageCount;
        out.LeftOut = result.LeftOut;
        // Result i stands for file picture first + i: with Index 3 and not All, the single result
        // reads the metadata of page 3.
        const int32_t first = request.All ? 0 : request.Index;
        for (size_t i = 0; i < result.Images.size(); ++i) {
            TDecodedImage& picture = result.Images[i];
            picture.Orientation = OrientationOf(bytes, format, first + static_cast<int32_t>(i));
        }
        if (request.PreviewEighths > 0 && !result.Images.empty()) {
            // The last picture whole is the preview; what the request wants of it is made from
            // it.
            TDecodedImage& last = result.Images.back();
            TDecodedImage preview;
            preview.Orientation = last.Orientation;
            // The whole bitmap moves to the preview first, and the last picture becomes a fitted
            // copy of it, so no second decode is needed.
            preview.Bitmap = std::move(last.Bitmap);
            last.Bitmap = FittedCopy(preview.Bitmap, request.Box);
            out.Preview = std::move(preview);
        }
        out.Images = std::move(result.Images);
    }
    // Shaping runs after the preview is split off; the preview is given box 0, so it keeps its
    // whole size and is only turned upright.
    for (TDecodedImage& picture : out.Images)
        Shape(picture, request.Box, request.Upright);
    if (out.Preview)
        Shape(*out.Preview, 0, request.Upright);
    return out;
}

}  // namespace kn
