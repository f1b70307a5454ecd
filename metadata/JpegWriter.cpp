/*
 * Encodes a bitmap as JPEG and writes the record's metadata segments ahead of the pixel data. Each
 * save entry point first refuses an empty bitmap and rebuilds the record's segments, then calls
 * EncodeJpegStream. EncodeJpegStream maps the record's settings onto the compressor, sorts the
 * record's marker list in place and writes each kept segment, then feeds the pixels in blocks of
 * up to sixteen lines. The marker list therefore stays in the new order after a save. A failure
 * inside encoding sets progress.Aborting before the error passes on.
 */
#include "metadata/JpegWriter.h"

#include <algorithm>
#include <vector>

#include "metadata/FileLayout.h"
#include "metadata/JpegLibrary.h"
#include "metadata/JpegPixels.h"
#include "metadata/XmpBlock.h"
#include "platform/base/Error.h"
#include "platform/base/UnicodeText.h"

namespace kn {

namespace {

// The number of lines per compressor call; it also sizes the row-pointer array and the conversion
// buffer in WriteLines.
constexpr int kLinesPerCall = 16;

// Setting 0 and any value without a case give RGB.
TJpegColorModel FileModelOf(int32_t setting) {
    switch (setting) {
        case 1:
            return TJpegColorModel::Gray;
        case 2:
            return TJpegColorModel::YCbCr;
        case 3:
            return TJpegColorModel::Cmyk;
        case 4:
            return TJpegColorModel::Ycck;
        default:
            return TJpegColorModel::Rgb;
    }
}

// The JFIF density: unset or negative resolutions are written as 300, and a density field holds
// at most 65535.
int DensityOf(int32_t dpi) {
    if (dpi <= 0) {
        return 300;
    }
    // For example, 72 stays 72 and 100000 is written as 65535.
    return std::min(dpi, 65535);
}

// The bitmap's lines in the form the compressor takes: RGB, or inverted CMYK for CMYK and YCCK.
void WriteLines(TJpegCompressor& jpeg, const TImageBitmap& bitmap, bool cmyk) {
    const int width = bitmap.Width();
    const int samples = cmyk ? 4 : 3;
    // An Rgb24 bitmap written without CMYK passes its own rows to the compressor, so no buffer is
    // allocated for it.
    const bool direct = !cmyk && bitmap.Format() == TPixelFormat::Rgb24;
    std::vector<uint8_t> buffer(direct ? 0 : size_t(width) * samples * kLinesPerCall);
    // A single scratch line is enough, because each line laid on white is turned into CMYK before
    // the next line is read.
    std::vector<uint8_t> rgb(cmyk && bitmap.Format() != TPixelFormat::Rgb24 ? size_t(width) * 3
                                                                            : 0);
    const uint8_t* rows[kLinesPerCall];
    for (int y = 0; y < bitmap.Height(); y += kLinesPerCall) {
        // The last block may be short: a height of 40 gives blocks of 16, 16 and 8 lines.
        const int count = std::min(kLinesPerCall, bitmap.Height() - y);
        for (int i = 0; i < count; ++i) {
            const uint8_t* src = bitmap.Row(y + i);
            if (direct) {
                rows[i] = src;
                continue;
            }
            // Each line of the block gets its own slot, because every entry of rows must stay
            // valid until the compressor call that follows the loop.
            uint8_t* out = buffer.data() + size_t(i) * width * samples;
            if (bitmap.Format() != TPixelFormat::Rgb24) {
                // JPEG has no alpha: the picture is written as it looks on white. The colours
                // stored under transparent pixels are often black or anything at all.
                uint8_t* target = cmyk ? rgb.data() : out;
                RowOnWhite(src, target, width);
                src = target;
            }
            if (cmyk) {
                RgbLineToInvertedCmyk(src, out, width);
            }
            rows[i] = out;
        }
        jpeg.WriteLines(rows, count);
    }
}

}  // namespace

void SortSegmentsForWriting(TJpegMarkerList& list) {
    const int32_t n = list.Count();
    // The EXIF segment comes first and the XMP packet right behind it; the others follow by
    // marker.
    std::vector<int> rank(static_cast<size_t>(n), 2);
    bool xmpSeen = false;
    for (int32_t i = 0; i < n; ++i) {
        if (list.MarkerTypeOf(i) != kMarkerApp1) {
            continue;
        }
        if (IsExifBlock(list.DataOf(i), list.LengthOf(i))) {
            rank[static_cast<size_t>(i)] = 0;
        } else if (!xmpSeen && IsXmpBlock(list.DataOf(i), list.LengthOf(i))) {
            rank[static_cast<size_t>(i)] = 1;
            xmpSeen = true;
        }
    }
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        order[static_cast<size_t>(i)] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](int32_t i, int32_t j) {
        const int ri = rank[static_cast<size_t>(i)];
        const int rj = rank[static_cast<size_t>(j)];
        if (ri != rj) {
            return ri < rj;
        }
        // Within ranks 0 and 1 this returns false, so stable_sort keeps the list's own order
        // there.
        return ri == 2 && list.CompareMarkers(i, j) < 0;
    });
    // Move each segment to its place by exchanges, following where every one stands.
    std::vector<int32_t> position(static_cast<size_t>(n));
    std::vector<int32_t> standing(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        position[static_cast<size_t>(i)] = i;
        standing[static_cast<size_t>(i)] = i;
    }
    for (int32_t k = 0; k < n; ++k) {
        const int32_t wanted = order[static_cast<size_t>(k)];
        const int32_t from = position[static_cast<size_t>(wanted)];
        if (from == k) {
            continue;
        }
        list.SwapMarkers(k, from);
        const int32_t displaced = standing[static_cast<size_t>(k)];
        standing[static_cast<size_t>(k)] = wanted;
        standing[static_cast<size_t>(from)] = displaced;
        position[static_cast<size_t>(wanted)] = k;
        position[static_cast<size_t>(displaced)] = from;
    }
}

std::vector<TJpegSegmentToWrite> SegmentsForWriting(TJpegMarkerList& list,
                                                    std::span<const uint8_t> adobe) {
    SortSegmentsForWriting(list);
    std::vector<TJpegSegmentToWrite> out;
    // An empty `adobe` counts as placed, so nothing is added; the list's APP14 segments are still
    // left out.
    bool adobePlaced = adobe.empty();
    bool leading = true;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const uint8_t marker = list.MarkerTypeOf(i);
        const std::span<const uint8_t> payload(list.DataOf(i), list.LengthOf(i));
        // Once a segment that is not an EXIF or XMP APP1 appears, leading stays false for the rest
        // of the list.
        leading = leading && marker == kMarkerApp1 &&
                  (IsExifBlock(payload.data(), payload.size()) ||
                   IsXmpBlock(payload.data(), payload.size()));
        if (marker == kMarkerApp14) {
            continue;
        }
        // `adobe` goes just before the first marker above APP14, such as APP15, that follows the
        // leading EXIF/XMP run. When no such marker exists, `adobe` is appended at the end.
        if (!adobePlaced && !leading && marker > kMarkerApp14) {
            out.push_back({kMarkerApp14, adobe});
            adobePlaced = true;
        }
        out.push_back({marker, payload});
    }
    if (!adobePlaced) {
        out.push_back({kMarkerApp14, adobe});
    }
    return out;
}

namespace {

void EnsureNotEmpty(const TImageBitmap& bitmap, const std::string& target) {
    if (bitmap.Empty()) {
        throw Error("Cannot save \"" + target + "\" as JPEG: the image is empty");
    }
}

}  // namespace

void EncodeJpegStream(TByteSink& sink, const TImageBitmap& bitmap, TImageParams& params,
                      TProgressRecord& progress) {
    if (bitmap.Empty()) {
        progress.Aborting = true;
        throw Error("Cannot encode an empty image as JPEG");
    }
    // The lengths are checked before the compressor receives any bytes, so an oversized segment
    // leaves the sink untouched.
    CheckSegmentLengths(params, "JPEG data");
    TJpegEncodeSettings settings;
    settings.Width = bitmap.Width();
    settings.Height = bitmap.Height();
    settings.FileModel = FileModelOf(params.JpegColorSpace);
    settings.CmykInput =
        settings.FileModel == TJpegColorModel::Cmyk || settings.FileModel == TJpegColorModel::Ycck;
    settings.WriteJfif = settings.FileModel == TJpegColorModel::Cmyk;
    settings.XDensity = DensityOf(params.DpiX);
    settings.YDensity = DensityOf(params.DpiY);
    settings.DctMethod = params.JpegDctMethod;
    settings.OptimalHuffman = params.JpegOptimalHuffman;
    settings.Smoothing = params.JpegSmooth;
    settings.Quality = std::clamp(params.JpegQuality, 1, 100);
    settings.ChromaSubsampling = params.JpegChromaSubsampling;
    settings.Progressive = params.JpegProgressive;
    settings.HoldAdobe = true;
    const std::vector<uint8_t> adobe = AdobeSegmentFor(settings.FileModel);

    try {
        TJpegCompressor jpeg(sink);
        jpeg.Start(settings);
        // This call sorts params.MarkerList in place. The spans it returns point into that list
        // and into `adobe`, and both outlive the loop.
        for (const TJpegSegmentToWrite& segment : SegmentsForWriting(params.MarkerList, adobe)) {
            const TSegmentForEncoding kept = SegmentForNewEncoding(segment.Marker, segment.Payload);
            if (kept.Drop) {
                continue;
            }
            // A segment is written with its replacement payload when SegmentForNewEncoding
            // supplies one, and as it stands otherwise.
            jpeg.WriteSegment(segment.Marker, kept.Replaced
                                                  ? std::span<const uint8_t>(*kept.Replaced)
                                                  : segment.Payload);
        }
        WriteLines(jpeg, bitmap, settings.CmykInput);
        jpeg.Finish();
    } catch (...) {
        progress.Aborting = true;
        throw;
    }
}

void SaveJpegToSink(TByteSink& sink, const TImageBitmap& bitmap, TImageParams& params) {
    // The bitmap is checked first, so an empty bitmap fails before RebuildJpegSegments changes the
    // record.
    EnsureNotEmpty(bitmap, "JPEG data");
    RebuildJpegSegments(params);
    TProgressRecord progress;
    EncodeJpegStream(sink, bitmap, params, progress);
}

void SaveJpegFile(const std::string& path, const TImageBitmap& bitmap, TImageParams& params) {
    EnsureNotEmpty(bitmap, path);
    try {
        RebuildJpegSegments(params);
    } catch (const Error& e) {
        throw Error("Cannot save \"" + path + "\": " + e.what());
    }
    // This check runs before the file sink is opened, so the error names the path rather than
    // "JPEG data".
    CheckSegmentLengths(params, path);
    TAtomicFileSink file(path);
    TProgressRecord progress;
    EncodeJpegStream(file, bitmap, params, progress);
    // Commit is reached only when encoding returns normally. FileName and FileType change only
    // after a successful commit.
    file.Commit();
    params.FileName = Utf8ToUtf16(path);
    params.FileType = 3;
}

void SaveJpegStream(TMemoryStream& stream, const TImageBitmap& bitmap, TImageParams& params,
                    bool streamHeaders) {
    // The JPEG is built in memory first, so its length is known for the header, and a failure
    // leaves the stream untouched.
    std::vector<uint8_t> data;
    TVectorSink sink(data);
    SaveJpegToSink(sink, bitmap, params);
    if (streamHeaders) {
        // The 8 header bytes and the 4-byte length that follows make up the 12-byte stream header.
        const uint8_t header[8] = {'J', 'F', 'I', 'F', 0, 0, 0, 0};
        stream.Write(header, sizeof header);
        stream.WriteU32(static_cast<uint32_t>(data.size()), true);
    }
    stream.Write(data);
}

}  // namespace kn
