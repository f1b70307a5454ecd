/*
 * Finds the start of a JPEG in memory or in a file, reads its header into the parameter record,
 * decodes the pixels into an RGB bitmap, then keeps the APPn and COM segments and loads IPTC, EXIF
 * and XMP from them. Read wraps ReadOnce and, in thumbnail mode, first tries to deliver the EXIF
 * thumbnail. ReadOnce keeps a fixed order: header, pixels, segments copied out before the
 * decompressor is destroyed, then metadata and resolution fix-ups. Decode errors are gathered in
 * TReadState and returned rather than raised.
 */
#include "metadata/JpegReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "metadata/ByteSpanReader.h"
#include "metadata/ExifBlock.h"
#include "metadata/ExifOrigin.h"
#include "metadata/JpegLibrary.h"
#include "metadata/JpegPixels.h"
#include "metadata/XmpBlock.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/UniqueFd.h"
#include "platform/bitmap/Geometry.h"
#include "platform/probe/JpegMarkers.h"

namespace kn {

namespace {

// Where the JPEG data comes from: a memory block, or an open file read on demand.
struct TJpegInput {
    std::span<const uint8_t> memory;
    // A negative fd selects `memory`; otherwise bytes are read from fd, counted from fileOffset.
    int fd = -1;
    uint64_t fileOffset = 0;
};

// Converts FindJpegStart's signed offset to unsigned; the search itself is FindJpegStart's.
std::optional<uint64_t> FindStartOfImage(std::span<const uint8_t> head) {
    const std::optional<int64_t> start = FindJpegStart(ByteSpanReader(head));
    return start ? std::optional<uint64_t>(static_cast<uint64_t>(*start)) : std::nullopt;
}

// The offset of the start of image from the input's beginning; nullopt when there is none.
std::optional<uint64_t> LocateStart(const TJpegInput& in, const std::string& name) {
    if (in.fd < 0) {
        return FindStartOfImage(in.memory);
    }
    // A file is probed only through the head bytes where the start can lie; a short read passes on
    // just the bytes it got.
    uint8_t head[kJpegStartSearchPositions + 2];
    const ssize_t got = ReadFullyAt(in.fd, head, sizeof head, in.fileOffset);
    if (got < 0) {
        ThrowSystemError("Cannot read", name, errno);
    }
    return FindStartOfImage({head, static_cast<size_t>(got)});
}

// libjpeg reads either the memory after the start or the file from fileOffset + start.
std::unique_ptr<TJpegDecompressor> OpenAt(const TJpegInput& in, uint64_t start) {
    if (in.fd < 0) {
        return std::make_unique<TJpegDecompressor>(in.memory.subspan(start));
    }
    return std::make_unique<TJpegDecompressor>(in.fd, in.fileOffset + start);
}

int32_t RoundToDpi(double value) {
    // The negated test also catches NaN, which compares false both ways, so NaN and out-of-range
    // values become 0.
    if (!(value > INT_MIN && value < INT_MAX)) {
        return 0;
    }
    return static_cast<int32_t>(std::nearbyint(value));
}

// The frame header, the colour model and the JFIF density into the record; the scale to use.
int HeaderToRecord(const TJpegHeaderInfo& h, TImageParams& params) {
    params.BitsPerSample = 8;
    switch (h.Model) {
        case TJpegColorModel::Gray:
            params.JpegColorSpace = 1;
            params.SamplesPerPixel = 1;
            break;
        case TJpegColorModel::Rgb:
            params.JpegColorSpace = 0;
            params.SamplesPerPixel = 3;
            break;
        case TJpegColorModel::YCbCr:
            params.JpegColorSpace = 2;
            params.SamplesPerPixel = 3;
            break;
        case TJpegColorModel::Cmyk:
            params.JpegColorSpace = 3;
            params.SamplesPerPixel = 4;
            break;
        case TJpegColorModel::Ycck:
            params.JpegColorSpace = 4;
            params.SamplesPerPixel = 4;
            break;
        case TJpegColorModel::Unknown:
            break;
    }
    // Unit 1 is dots per inch and unit 0 is copied as it is; unit 2 is per centimetre, so 118
    // becomes nearbyint(299.72) = 300. Other units leave the DPI alone.
    if (h.DensityUnit == 0 || h.DensityUnit == 1) {
        params.SetDpiX(h.XDensity);
        params.SetDpiY(h.YDensity);
    } else if (h.DensityUnit == 2) {
        params.SetDpiX(RoundToDpi(h.XDensity * 2.54));
        params.SetDpiY(RoundToDpi(h.YDensity * 2.54));
    }
    params.FreeColorMap();
    params.JpegProgressive = h.Progressive;
    params.FileWidth = h.Width;
    params.FileHeight = h.Height;

    // Computed from the record's Width and Height as the caller set them; ReadOnce overwrites
    // those only after this.
    const int denominator = JpegScaleDenominator(h.Width, h.Height, params);
    params.JpegScaleUsed = denominator;
    return denominator;
}

// Decodes the lines into the bitmap; sets `error` when it stopped early.
int32_t DecodeLines(TJpegDecompressor& dec, TImageBitmap& bitmap, bool invertedCmyk,
                    int32_t lineLimit, std::string& error) {
    // Lines are requested from libjpeg up to 16 at a time.
    constexpr int kBatch = 16;
    const int width = dec.OutputWidth();
    const int components = dec.OutputComponents();
    // A negative lineLimit means the whole bitmap; any other value is capped at the bitmap's
    // height.
    const int32_t limit = lineLimit < 0 ? bitmap.Height() : std::min(lineLimit, bitmap.Height());
    const size_t lineBytes = static_cast<size_t>(width) * components;
    // Three-component output is decoded straight into the bitmap rows, so the buffer stays empty
    // for it; gray and CMYK lines land here and are converted afterwards.
    std::vector<uint8_t> lines(components == 3 ? 0 : lineBytes * kBatch);
    uint8_t* rows[kBatch];
    int32_t done = 0;
    while (done < limit) {
        const int count = std::min(kBatch, limit - done);
        for (int i = 0; i < count; ++i) {
            rows[i] = components == 3 ? bitmap.Row(done + i) : lines.data() + i * lineBytes;
        }
        const bool ok = dec.ReadLines(rows, count);
        // The decoder's line count is a running total, so a failing batch still converts and
        // counts the lines it delivered.
        const int32_t got = std::min(dec.OutputLine(), limit) - done;
        for (int i = 0; i < got; ++i) {
            if (components == 4) {
                CmykLineToRgb(rows[i], bitmap.Row(done + i), width, invertedCmyk);
            } else if (components == 1) {
                GrayLineToRgb(rows[i], bitmap.Row(done + i), width);
            }
        }
        done += got;
        // Lines got before a failure stay in the bitmap; the error text comes from the decoder.
        if (!ok) {
            error = dec.ErrorText();
            break;
        }
    }
    // Covers a failed read whose decoder gave no text.
    if (done < limit && error.empty()) {
        error = "The JPEG data ended before the picture was complete";
    }
    return done;
}

// Steps of one read: header, pixels, then always the segments.
struct TReadState {
    // Lines placed in the bitmap; 0 when no pixels were decoded.
    int32_t lines = 0;
    std::string error;
    int densityUnit = -1;   // -1 when the header was not read
    bool complete = false;  // every line decoded
    // Taken from the decoder after a failed Start or after the line loop.
    bool timedOut = false;
};

void ReadPixels(TJpegDecompressor& dec, const TJpegHeaderInfo& header, int denominator,
                TImageBitmap* bitmap, TImageParams& params, const TJpegReadOptions& options,
                TReadState& st) {
    // An explicit ScaleEighths from 1 to 8 overrides the header's denominator; any other value
    // decodes at 1/denominator.
    if (options.ScaleEighths >= 1 && options.ScaleEighths <= 8)
        dec.SetScaleEighths(options.ScaleEighths);
    else
        dec.SetScale(denominator);
    dec.SetDctMethod(params.JpegDctMethod);
    dec.SetSmoothUpsampling(options.SmoothUpsampling);
    int width = 0;
    int height = 0;
    // The output size at the chosen scale, known before any pixel memory is taken.
    if (!dec.CalcOutputSize(width, height)) {
        st.error = dec.ErrorText();
        return;
    }
    // The product is 64-bit: 50000 x 50000 gives 2.5e9 without overflowing and is refused against
    // the default cap of 200 million.
    if (int64_t{width} * height > options.MaxPixels) {
        st.error = "The JPEG picture is " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, more than the " + std::to_string(options.MaxPixels) +
                   " pixels that can be loaded";
        return;
    }
    // Checked only after the size tests, so a too-large picture reports its size even with no
    // bitmap.
    if (bitmap == nullptr) {
        st.error = "No bitmap to decode the JPEG picture into";
        return;
    }
    // The limit is set before Start, so it covers Start and the line reads.
    if (options.MaxSeconds > 0) {
        dec.SetTimeLimit(options.MaxSeconds);
    }
    if (!dec.Start()) {
        st.error = dec.ErrorText();
        st.timedOut = dec.TimedOut();
        return;
    }
    const int components = dec.OutputComponents();
    // DecodeLines has conversions only for 1, 3 and 4 components.
    if (components != 1 && components != 3 && components != 4) {
        st.error = "JPEG pictures with " + std::to_string(components) +
                   " colour components cannot be loaded";
        return;
    }
    params.Width = dec.OutputWidth();
    params.Height = dec.OutputHeight();
    // Allocation failures become the read's error text instead of escaping, so segments and
    // metadata are still loaded afterwards.
    try {
        bitmap->Allocate(params.Width, params.Height, TPixelFormat::Rgb24);
    } catch (const Error& e) {
        st.error = e.what();
        return;
    } catch (const std::bad_alloc&) {
        st.error = "Not enough memory for a JPEG picture of " + std::to_string(params.Width) +
                   " x " + std::to_string(params.Height) + " pixels";
        return;
    }
    // Inequality acts as XOR: a file with an Adobe segment counts as inverted unless InvertCmyk is
    // set, and one without counts as inverted only when it is set.
    const bool inverted = header.HasAdobe != options.InvertCmyk;
    st.lines = DecodeLines(dec, *bitmap, inverted, options.LineLimit, st.error);
    st.timedOut = dec.TimedOut();
    // Complete only with no error and every output line decoded; this is what lets ReadOnce call
    // Finish.
    st.complete = st.error.empty() && st.lines == dec.OutputHeight();
}

void KeepSegments(const TJpegDecompressor& dec, TImageParams& params) {
    params.MarkerList.Clear();
    // Only the file's first APP0 is tested; a later JFIF APP0 is kept like any other segment.
    bool firstApp0 = true;
    for (const TJpegSegmentView& s : dec.Segments()) {
        // The JFIF header gave the density; any other first APP0 (a CIFF block, say) is kept.
        if (s.Marker == kMarkerApp0 && firstApp0) {
            firstApp0 = false;
            if (IsJfifBlock(s.Payload.data(), s.Payload.size())) {
                continue;
            }
        }
        params.MarkerList.AppendSegment(s.Marker, s.Payload.data(), s.Payload.size());
    }
}

// IPTC, EXIF and XMP from the kept segments.
void LoadMetadata(TImageBitmap* bitmap, TImageParams& params, bool pixelsDecoded) {
    // The first APP13 whose IPTC parses wins; later ones are ignored.
    TJpegMarkerList& list = params.MarkerList;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (list.MarkerTypeOf(i) == kMarkerApp13 &&
            params.IptcInfo.ParseBlock(list.DataOf(i), list.LengthOf(i))) {
            break;
        }
    }

    // The JFIF values are taken before LoadExifBlock fills the record, so they can be put back
    // below.
    const int32_t dpiX = params.DpiX;
    const int32_t dpiY = params.DpiY;
    // Only the first APP1 that loads as EXIF is used; the loop breaks after it.
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (list.MarkerTypeOf(i) != kMarkerApp1 ||
            !LoadExifBlock(list.DataOf(i), list.LengthOf(i), params)) {
            continue;
        }
        // The JFIF density wins unless it is the 1 x 1 that stands for "no resolution".
        if (dpiX == 1 && dpiY == 1) {
            params.SetDpiX(RoundToDpi(params.XResolution));
            params.SetDpiY(RoundToDpi(params.YResolution));
        } else {
            params.SetDpiX(dpiX);
            params.SetDpiY(dpiY);
        }
        // The resolutions now hold the DPI: that is how they were loaded, and a save of the
        // unchanged record keeps the file's own resolution entries.
        RefreshExifOrigin(params, {ExifFieldIndex<&TImageParams::XResolution>(),
                                   ExifFieldIndex<&TImageParams::YResolution>()});
        // The pixels are turned only when some were decoded, and the record's Width and Height are
        // then taken from the turned bitmap.
        if (params.JpegAutoOrientation) {
            const int orientation = params.Orientation;
            if (pixelsDecoded && bitmap != nullptr) {
                ApplyExifOrientation(*bitmap, orientation);
                params.Width = bitmap->Width();
                params.Height = bitmap->Height();
            }
            // The thumbnail is stored the way the picture is: with Orientation 1 it must be
            // upright too.
            if (params.ExifThumbnail) {
                ApplyExifOrientation(*params.ExifThumbnail, orientation);
            }
            // Orientation becomes 1 even for a params-only read, whose pixels were not turned.
            params.SetOrientation(1);
        }
        break;
    }

    // The first APP1 that loads as XMP wins.
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (list.MarkerTypeOf(i) == kMarkerApp1 &&
            LoadXmpBlock(list.DataOf(i), list.LengthOf(i), params)) {
            break;
        }
    }
}

TJpegReadResult ReadOnce(const TJpegInput& in, const std::string& name, TImageBitmap* bitmap,
                         TImageParams& params, TProgressRecord& progress,
                         const TJpegReadOptions& options) {
    // Reset first, so a read that finds no start leaves no warnings from an earlier read.
    params.JpegWarningCount = 0;
    params.JpegLastWarning = 0;
    const std::optional<uint64_t> start = LocateStart(in, name);
    if (!start) {
        // Without a start of image nothing is decoded and the segments and metadata in the record
        // are not touched.
        progress.Aborting = true;
        return {0, name.empty() ? "No JPEG data found" : "No JPEG data found in " + name};
    }

    TReadState st;
    {
        // The block scope destroys the decompressor before metadata loading; KeepSegments copies
        // the segments out before that.
        std::unique_ptr<TJpegDecompressor> dec = OpenAt(in, *start);
        // On a header failure no header values reach the record, but KeepSegments still runs.
        if (!dec->ReadHeader(true)) {
            st.error = dec->ErrorText();
        } else {
            const TJpegHeaderInfo header = dec->Header();
            st.densityUnit = header.DensityUnit;
            const int denominator = HeaderToRecord(header, params);
            // Params-only reports the file's full size, not the scaled one.
            if (options.ParamsOnly) {
                params.Width = header.Width;
                params.Height = header.Height;
            } else {
                ReadPixels(*dec, header, denominator, bitmap, params, options, st);
            }
        }
        // The kept segments live in libjpeg's image memory, which finishing frees.
        KeepSegments(*dec, params);
        // An early stop skips Finish.
        if (st.complete) {
            dec->Finish();  // errors behind the last line change nothing that was decoded
        }
        params.JpegWarningCount = dec->WarningCount();
        params.JpegLastWarning = dec->LastWarningCode();
    }

    if (options.ReadMetadata) {
        // Orientation is applied to pixels only when some lines were decoded.
        LoadMetadata(bitmap, params, !options.ParamsOnly && st.lines > 0);
    }
    // A file without any resolution (no JFIF unit and no EXIF) takes the default resolution
    // instead of 1 dot per inch.
    if (st.densityUnit == 0 && params.DpiX == 1 && params.DpiY == 1) {
        // The owner's default when the record has an owner, otherwise kDefaultDpi.
        const int32_t dpi = params.Owner() != nullptr ? params.Owner()->DefaultDpi() : kDefaultDpi;
        params.SetDpiX(dpi);
        params.SetDpiY(dpi);
        RefreshExifOrigin(params, {ExifFieldIndex<&TImageParams::XResolution>(),
                                   ExifFieldIndex<&TImageParams::YResolution>()});
    }
    // Recorded whenever the header was read; the save side compares it with the current DPI to
    // decide whether the file's own resolution records stay.
    if (st.densityUnit >= 0) {
        params.DpiAsLoaded = std::array<int32_t, 2>{params.DpiX, params.DpiY};
    }
    // Every error sets Aborting; only a named source gets its name in front, which is how
    // LoadJpegFile adds the path.
    if (!st.error.empty()) {
        progress.Aborting = true;
        if (!name.empty()) {
            st.error = name + ": " + st.error;
        }
    }
    return {st.lines, st.error, st.timedOut};
}

// Thumbnail mode runs a params-only pass with metadata to obtain the EXIF thumbnail, then, when
// the file has none, the normal read.
TJpegReadResult Read(const TJpegInput& in, const std::string& name, TImageBitmap* bitmap,
                     TImageParams& params, TProgressRecord& progress,
                     const TJpegReadOptions& options) {
    if (!params.JpegExifThumbnailMode) {
        return ReadOnce(in, name, bitmap, params, progress, options);
    }
    // Cleared so a thumbnail left from an earlier read cannot be delivered.
    if (params.ExifThumbnail) {
        params.ExifThumbnail->Clear();
    }
    // The mode is off for the first pass and restored on every way out, including when ReadOnce
    // throws.
    params.JpegExifThumbnailMode = false;
    // Saved because the params-only pass overwrites Width and Height with the file's size;
    // restoring them before the full read keeps JpegScale 0 aiming at the requested size.
    const int32_t width = params.Width;
    const int32_t height = params.Height;
    // Metadata is forced on since the thumbnail comes from EXIF, and no lines are limited without
    // pixels.
    TJpegReadOptions headerOnly = options;
    headerOnly.ParamsOnly = true;
    headerOnly.ReadMetadata = true;
    headerOnly.LineLimit = -1;
    TJpegReadResult first;
    try {
        first = ReadOnce(in, name, bitmap, params, progress, headerOnly);
    } catch (...) {
        params.JpegExifThumbnailMode = true;
        throw;
    }
    params.JpegExifThumbnailMode = true;
    // With a thumbnail the picture's pixels are never decoded: the result reports 0 lines and the
    // first pass's error.
    if (params.ExifThumbnail && !params.ExifThumbnail->Empty()) {
        if (bitmap != nullptr) {
            *bitmap = params.ExifThumbnail->Clone();
            // The record keeps the thumbnail as stored; the image delivered is upright.
            ApplyExifOrientation(*bitmap, params.Orientation);
        }
        return {0, first.Error};
    }
    params.Width = width;
    params.Height = height;
    return ReadOnce(in, name, bitmap, params, progress, options);
}

}  // namespace

// JpegScale 1 and any value not listed decode at full size.
int JpegScaleDenominator(int64_t width, int64_t height, const TImageParams& params) {
    int denominator = 1;
    switch (params.JpegScale) {
        case 0:
            // Without a requested size the automatic scale stays at full size.
            if (params.Width > 0 && params.Height > 0) {
                // Tries 8, then 4, then 2: a 4000 x 3000 file asked for 500 x 375 gets 8 (4000 and
                // 3000 exactly), asked for 600 x 375 it gets 4, since 600 << 3 = 4800 is too wide.
                for (int n = 3; n > 0; --n) {
                    if (width >= (int64_t{params.Width} << n) &&
                        height >= (int64_t{params.Height} << n)) {
                        denominator = 1 << n;
                        break;
                    }
                }
            }
            break;
        case 2:
            denominator = 2;
            break;
        case 3:
            denominator = 4;
            break;
        case 4:
            denominator = 8;
            break;
        default:
            break;
    }
    return denominator;
}

TJpegReadResult DecodeJpegStream(std::span<const uint8_t> data, TImageBitmap* bitmap,
                                 TImageParams& params, TProgressRecord& progress,
                                 const TJpegReadOptions& options) {
    // Memory input has no name, so errors carry no prefix.
    TJpegInput in;
    in.memory = data;
    return Read(in, "", bitmap, params, progress, options);
}

TJpegReadResult LoadJpegFile(const std::string& path, TImageBitmap* bitmap, TImageParams& params,
                             TProgressRecord& progress, const TJpegReadOptions& options) {
    // UniqueFd holds the descriptor through the whole read, including both passes of thumbnail
    // mode.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        ThrowSystemError("Cannot open", path, errno);
    }
    TJpegInput in;
    in.fd = fd.Get();
    return Read(in, path, bitmap, params, progress, options);
}

TJpegReadResult LoadJpegStream(TMemoryStream& stream, TImageBitmap* bitmap, TImageParams& params,
                               TProgressRecord& progress, const TJpegReadOptions& options) {
    const std::span<const uint8_t> all = stream.Bytes();
    // A position past the end is clamped, leaving an empty span that then yields the no-data
    // error.
    const uint64_t position = std::min<uint64_t>(stream.Position(), all.size());
    std::span<const uint8_t> data = all.subspan(position);
    uint64_t end = all.size();
    static const uint8_t kHeader[5] = {'J', 'F', 'I', 'F', 0};
    // Bytes 8 to 11 hold the little-endian length: with length 5000 the end is position + 5012,
    // and the data is cut to at most the bytes present.
    if (data.size() >= 12 && std::equal(kHeader, kHeader + 5, data.begin())) {
        const uint64_t length = uint64_t{data[8]} | uint64_t{data[9]} << 8 |
                                uint64_t{data[10]} << 16 | uint64_t{data[11]} << 24;
        end = position + 12 + length;
        data = data.subspan(12, std::min<uint64_t>(length, data.size() - 12));
    }
    TJpegInput in;
    in.memory = data;
    const TJpegReadResult result = Read(in, "", bitmap, params, progress, options);
    // The stream is moved whether or not the read succeeded; without the header it goes to the end
    // of all its bytes.
    stream.Seek(end);
    return result;
}

}  // namespace kn
