/*
 * Writes one TIFF directory's pixels as uncompressed strips, then adds the image entries that
 * describe them to the writer's entry list. The strip height is chosen from the row size. The
 * strips are written first so that their positions are known, and their offsets and byte counts
 * become long entries.
 */
#include "codec/TiffStrips.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "metadata/TiffTagNames.h"

namespace kn {
namespace {

constexpr uint16_t kNewSubfileType = 254;
constexpr uint16_t kImageWidth = 256;
constexpr uint16_t kImageLength = 257;
constexpr uint16_t kBitsPerSample = 258;
constexpr uint16_t kCompression = 259;
constexpr uint16_t kPhotometric = 262;
constexpr uint16_t kSamplesPerPixel = 277;
constexpr uint16_t kRowsPerStrip = 278;
constexpr uint16_t kPlanarConfiguration = 284;
constexpr uint16_t kExtraSamples = 338;

constexpr size_t kStripBytes = 64 * 1024;

// One value per strip: a single value lies in the entry, as TIFF requires of four bytes.
void AddLongs(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
              const std::vector<uint32_t>& values) {
    if (values.size() == 1) {
        AddTiffLongEntry(list, tag, values.front());
    } else {
        AddTiffLongArrayEntry(list, stream, tag, values);
    }
}

}  // namespace

void WriteTiffStrips(TTiffEntryList& list, TMemoryStream& stream, const TImageBitmap& image,
                     const TImageParams& params, TProgressRecord& progress) {
    const int samples = image.Channels();
    const size_t rowBytes = image.RowBytes();
    // Rows per strip aim at 64 KiB. With 3000-pixel RGB rows of 9000 bytes, that is 65536 / 9000 =
    // 7 rows. A row over 64 KiB still gets one row per strip, and the count never exceeds the
    // height. max(rowBytes, 1) keeps the division defined.
    const int rowsPerStrip = static_cast<int>(std::clamp<size_t>(
        kStripBytes / std::max<size_t>(rowBytes, 1), 1, static_cast<size_t>(image.Height())));

    // The pixels first, so the entries can name where each strip landed.
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> counts;
    // Puts the first strip at an even position, as the header promises.
    AlignTiffOutput(stream);
    for (int y = 0; y < image.Height(); y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, image.Height() - y);
        const uint64_t position = stream.Position();
        const uint64_t length = uint64_t(rows) * rowBytes;
        if (position + length > UINT32_MAX) {
            // Past 4 GiB a classic TIFF cannot point.
            progress.Aborting = true;
            return;
        }
        offsets.push_back(static_cast<uint32_t>(position));
        counts.push_back(static_cast<uint32_t>(length));
        stream.Write(image.Row(y), length);
    }

    AddTiffLongEntry(list, kNewSubfileType, 0);
    AddTiffLongEntry(list, kImageWidth, static_cast<uint32_t>(image.Width()));
    AddTiffLongEntry(list, kImageLength, static_cast<uint32_t>(image.Height()));
    const std::vector<int32_t> bits(samples, 8);
    AddTiffShortArrayEntry(list, stream, kBitsPerSample, bits);
    AddTiffShortEntry(list, kCompression, 1);
    // Compression 1 means none and photometric 2 means RGB, matching the raw rows written above.
    AddTiffShortEntry(list, kPhotometric, 2);
    AddLongs(list, stream, kTiffTagStripOffsets, offsets);
    AddTiffShortEntry(list, kSamplesPerPixel, samples);
    AddTiffLongEntry(list, kRowsPerStrip, static_cast<uint32_t>(rowsPerStrip));
    AddLongs(list, stream, kTiffTagStripByteCounts, counts);
    // Planar configuration 1 keeps a pixel's samples together, as the bitmap's rows hold them.
    AddTiffShortEntry(list, kPlanarConfiguration, 1);
    if (image.HasAlpha()) {
        AddTiffShortEntry(list, kExtraSamples, 2);  // unassociated alpha
    }
}

}  // namespace kn
