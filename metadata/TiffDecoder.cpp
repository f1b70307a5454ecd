#include "metadata/TiffDecoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "metadata/ByteSpanReader.h"
#include "metadata/TiffFieldReading.h"
#include "metadata/TiffTagNames.h"
#include "metadata/TiffThumbnail.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

namespace {

// The integer part of a converted value, held to the integer range: a resolution of 2^31 per
// centimetre times 2.54 must not overflow.
int32_t TruncatedToInt32(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    const double t = std::trunc(v);
    return static_cast<int32_t>(std::clamp<double>(t, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

int32_t CompressionSetting(int32_t compression, int32_t t4Options) {
    switch (compression) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
            return (t4Options & 1) ? 3 : 2;
        case 4:
            return 4;
        case 5:
            return 5;
        case 6:
            return 6;
        case 7:
            return 7;
        case 8:
            return 10;
        case 32773:
            return 8;
        case 32946:
            return 9;
        default:
            return 11;
    }
}

TTIFFDirectory NewDirectory(bool le, const TMemoryStream& stream, int64_t base) {
    TTIFFDirectory dir;
    dir.LittleEndian = le ? 1 : 0;
    dir.Stream = &stream;
    dir.Base = base;
    return dir;
}

// Loads the sub-directory that `pointerTag` of `main` points to; true when the tag is there.
bool LoadSubDirectory(const TTIFFDirectory& main, uint16_t pointerTag, TTIFFDirectory& sub) {
    const uint32_t offset = static_cast<uint32_t>(ReadTiffInteger(main, pointerTag, 0));
    if (offset == 0) {
        return false;
    }
    int count = 0;
    LoadTiffDirectory(0, offset, sub, count);
    return true;
}

// An uncompressed thumbnail: 8-bit RGB samples, interleaved, in one or more strips.
bool DecodeUncompressedThumbnail(const TMemoryStream& stream, const TTIFFDirectory& dir,
                                 int32_t width, int32_t height, TImageBitmap& image) {
    std::vector<int32_t> bits;
    ReadTiffIntegerArray(dir, 258, bits);
    const bool eightBits =
        !bits.empty() && std::all_of(bits.begin(), bits.end(), [](int32_t b) { return b == 8; });
    if (ReadTiffInteger(dir, 259, 1) != 1 || ReadTiffInteger(dir, 262, 2) != 2 ||
        ReadTiffInteger(dir, 277, 1) != 3 || ReadTiffInteger(dir, 284, 1) != 1 || !eightBits ||
        width <= 0 || height <= 0) {
        return false;
    }
    std::vector<int32_t> offsets;
    std::vector<int32_t> counts;
    ReadTiffIntegerArray(dir, kTiffTagStripOffsets, offsets);
    ReadTiffIntegerArray(dir, kTiffTagStripByteCounts, counts);
    if (offsets.empty() || offsets.size() != counts.size()) {
        return false;
    }
    const size_t need = size_t(width) * size_t(height) * 3;
    std::vector<uint8_t> samples;
    samples.reserve(need);
    const ByteSpanReader in(stream.Bytes());
    for (size_t i = 0; i < offsets.size() && samples.size() < need; ++i) {
        const auto strip = in.Slice(dir.Base + static_cast<uint32_t>(offsets[i]),
                                    static_cast<uint32_t>(counts[i]));
        if (!strip) {
            return false;
        }
        samples.insert(samples.end(), strip->begin(),
                       strip->begin() + static_cast<ptrdiff_t>(std::min<size_t>(
                                            strip->size(), need - samples.size())));
    }
    if (samples.size() < need) {
        return false;
    }
    image.Allocate(width, height, TPixelFormat::Rgb24);
    std::copy(samples.begin(), samples.end(), image.Data());
    return true;
}

// Thumbnail mode's pixel stage: the JPEG thumbnail of an EXIF IFD1.
void DecodeThumbnail(TImageBitmap* image, const TMemoryStream& stream, const TTIFFDirectory& dir,
                     int32_t width, int32_t height, TProgressRecord& progress) {
    const int32_t compression = ReadTiffInteger(dir, 259, 1);
    const uint32_t interchange =
        static_cast<uint32_t>(ReadTiffInteger(dir, kTiffTagJpegInterchangeFormat, 0));
    const int32_t jpegProc = ReadTiffInteger(dir, 512, 1);
    const bool jpeg = (compression == 6 || (interchange != 0 && compression != 5)) && jpegProc < 2;
    if (!jpeg) {
        if (!image || !DecodeUncompressedThumbnail(stream, dir, width, height, *image)) {
            progress.Aborting = true;
        }
        return;
    }
    const int64_t start = dir.Base + (interchange != 0 ? interchange
                                                       : static_cast<uint32_t>(ReadTiffIntegerItem(
                                                             dir, kTiffTagStripOffsets, 0, 0)));
    const std::span<const uint8_t> data = JpegImageAt(stream.Bytes(), start);
    // The declared size may be missing or wrong; the limit holds for the JPEG's own size.
    const auto size = JpegFrameSizeOf(data);
    if (!size || size->Width > kMaxExifThumbnailSide || size->Height > kMaxExifThumbnailSide ||
        !image || !DecodeThumbnailJpeg(data, *image)) {
        progress.Aborting = true;
    }
}

// The GPS fields whose tags the directory holds (entries the stream could not supply, which
// read as zeros, are not tags).
std::vector<uint16_t> PresentGpsTags(const TTIFFDirectory& gps) {
    // Every load asks this of every GPS entry: the field table is searched once.
    static const std::vector<uint16_t> fieldTags = [] {
        std::vector<uint16_t> sorted;
        for (const TExifField& f : kExifFields) {
            if (f.Directory == TExifDirectory::Gps) {
                sorted.push_back(f.Tag);
            }
        }
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    std::vector<uint16_t> tags;
    for (const TTIFFEntry& e : gps.Entries) {
        if (e.Type != 0 && std::binary_search(fieldTags.begin(), fieldTags.end(), e.Tag) &&
            std::find(tags.begin(), tags.end(), e.Tag) == tags.end()) {
            tags.push_back(e.Tag);
        }
    }
    return tags;
}

// The metadata of the directory and its EXIF and GPS sub-directories: the IPTC and XMP tags, the
// fields and the DPI.
void ReadMetadata(const TTIFFDirectory& main, const TTIFFDirectory& exif, const TTIFFDirectory& gps,
                  double xPosition, double yPosition, TImageParams& params) {
    LoadTiffIptc(main, params);
    LoadTiffXmp(main, params);

    // IFD0 metadata.
    params.ImageDescription = params.TiffImageDescription;
    params.SetOrientation(ReadTiffInteger(main, kTiffTagOrientation, 1));
    ReadExifTableFields(TExifDirectory::Ifd0, main, params);
    // EXIF and GPS: a missing directory leaves every tag absent, so every field its default.
    ReadExifTableFields(TExifDirectory::Exif, exif, params);
    ReadUserComment(exif, params);
    ReadExifTableFields(TExifDirectory::Gps, gps, params);
    params.GpsTagSet = PresentGpsTags(gps);

    // Resolution in dots per inch.
    const double f = ReadTiffInteger(main, 296, 2) == 3 ? 2.54 : 1.0;
    params.SetXResolution(ReadTiffRational(main, 282, kDefaultDpi) * f);
    params.SetYResolution(ReadTiffRational(main, 283, kDefaultDpi) * f);
    params.TiffXPos = TruncatedToInt32(xPosition * f);
    params.TiffYPos = TruncatedToInt32(yPosition * f);
}

}  // namespace

void DecodeTiffStream(TImageBitmap* image, TMemoryStream& stream, int& imageCount,
                      TImageParams& params, TProgressRecord& progress,
                      const TTiffDecodeOptions& options) {
    const bool thumbnailMode = options.ThumbnailMode;
    const int64_t base = options.BaseAtPosition ? static_cast<int64_t>(stream.Position()) : 0;
    const ByteSpanReader in(stream.Bytes());
    // A stream too short for the 8-byte header is refused like a bad byte-order mark.
    const auto mark = in.U16(base, true);
    if (!mark || (*mark != 0x4949 && *mark != 0x4D4D) || !in.Contains(base, 8)) {
        progress.Aborting = true;
        return;
    }
    const bool le = *mark == 0x4949;
    const uint32_t firstOffset = *in.U32(base + 4, le);
    if (firstOffset == 0) {
        return;
    }

    TTIFFDirectory main = NewDirectory(le, stream, base);
    if (!LoadTiffDirectory(params.TiffImageIndex, firstOffset, main, imageCount)) {
        return;
    }
    if (params.TiffSubIndex >= 0) {
        const uint32_t sub =
            static_cast<uint32_t>(ReadTiffIntegerItem(main, 330, params.TiffSubIndex, 0));
        if (sub != 0) {
            int subCount = 0;
            LoadTiffDirectory(0, sub, main, subCount);
        }
    }

    // A thumbnail's directory (IFD1 of an EXIF block) has no metadata that anyone reads, and
    // every EXIF load passes here once for its thumbnail: only the image's is read.
    TTIFFDirectory exif = NewDirectory(le, stream, base);
    TTIFFDirectory gps = NewDirectory(le, stream, base);
    if (!thumbnailMode) {
        if (LoadSubDirectory(main, kTiffTagExifIfd, exif)) {
            params.HasExif = true;
        }
        if (LoadSubDirectory(main, kTiffTagGpsIfd, gps)) {
            params.HasExif = true;
        }
    }

    // Image tags.
    const bool oneTile = params.TiffTileIndex >= 0;
    const int32_t width = oneTile ? ReadTiffInteger(main, 322, -1) : ReadTiffInteger(main, 256, 0);
    const int32_t height = oneTile ? ReadTiffInteger(main, 323, -1) : ReadTiffInteger(main, 257, 0);
    std::vector<int32_t> bits;
    if (ReadTiffIntegerArray(main, 258, bits) == 0) {
        bits = {1};
    }
    if (std::any_of(bits.begin(), bits.end(), [&](int32_t b) { return b != bits[0]; })) {
        progress.Aborting = true;
        return;
    }
    const int32_t compression = ReadTiffInteger(main, 259, 1);
    const int32_t photometric = ReadTiffInteger(main, 262, 2);
    const int32_t fillOrder = ReadTiffInteger(main, 266, 1);
    const int32_t samples = ReadTiffInteger(main, 277, 1);

    // Codec settings.
    params.Width = width;
    params.Height = height;
    params.FileWidth = width;
    params.FileHeight = height;
    params.BitsPerSample = bits[0];
    params.TiffCompression = CompressionSetting(compression, ReadTiffInteger(main, 292, 0));
    if ((photometric >= 0 && photometric <= 6) || photometric == 8) {
        params.TiffPhotometric = photometric == 8 ? 7 : photometric;
    }
    if (photometric == 2 && samples == 1 && bits[0] == 1 && compression >= 1 && compression <= 4) {
        params.TiffPhotometric = 0;
    }
    params.TiffFillOrder = fillOrder == 1 || fillOrder == 2 ? fillOrder : 1;
    ReadTiffString(main, 269, true, params.TiffDocumentName);
    ReadTiffString(main, 285, true, params.TiffPageName);
    ReadTiffString(main, 270, true, params.TiffImageDescription);
    params.SamplesPerPixel = samples;
    params.TiffPlanarConfig = ReadTiffInteger(main, 284, 1);
    const double xPosition = ReadTiffRational(main, 286, 0);
    const double yPosition = ReadTiffRational(main, 287, 0);
    params.TiffPageNumber = ReadTiffIntegerItem(main, 297, 0, 0);
    params.TiffPageCount = ReadTiffIntegerItem(main, 297, 1, 0);
    params.TiffLittleEndian = le;
    params.SetImageCount(imageCount);

    // Pixels are decoded elsewhere; the palette is theirs.
    params.FreeColorMap();

    if (!thumbnailMode) {
        ReadMetadata(main, exif, gps, xPosition, yPosition, params);
    }

    // Pixel stage.
    if ((width == 0 || height == 0) && !thumbnailMode) {
        progress.Aborting = true;
        return;
    }
    if (options.ParamsOnly) {
        return;
    }
    if (thumbnailMode) {
        if (width > kMaxExifThumbnailSide || height > kMaxExifThumbnailSide) {
            progress.Aborting = true;
            return;
        }
        DecodeThumbnail(image, stream, main, width, height, progress);
    }
}

}  // namespace kn
