/*
 * Writes an image with its metadata as a little-endian TIFF structure into a memory stream, either
 * as a new structure at the current position or as one more directory spliced into an existing
 * chain. EncodeTiffStream first reserves the header or finds the link to replace, then lets the
 * EXIF or basic-tag writers and the image, IPTC and XMP writers append their value areas while
 * they collect entries. Only then does it point the header or the old link at the end and write
 * the directory there, so every offset is known when the entries are written. A writer that sets
 * progress.Aborting stops the encode before anything points at the new directory.
 */
#include <array>
#include <optional>
#include <set>

#include "metadata/ByteSpanReader.h"
#include "metadata/ExifWriting.h"
#include "metadata/ThumbnailJpeg.h"
#include "metadata/TiffTagNames.h"
#include "metadata/TiffWriter.h"
#include "platform/bitmap/ImageBitmap.h"
#include "platform/probe/JpegMarkers.h"

namespace kn {

namespace {

// The position of the start-of-scan marker in a JPEG, found by walking its segments.
std::optional<uint32_t> ScanStart(std::span<const uint8_t> jpeg) {
    // Walks the segments from byte 2, past the two-byte start-of-image marker; the callback hands
    // back a segment's end to go on and nullopt to stop, at a missing code, at the scan, or at a
    // segment that has no length and is not standalone.
    const ByteSpanReader in(jpeg);
    std::optional<uint32_t> scan;
    ForEachJpegSegment(in, 2, [&](const TJpegMarker& m) -> std::optional<int64_t> {
        if (!m.Code) {
            return std::nullopt;
        }
        if (*m.Code == kJpegSos) {
            scan = static_cast<uint32_t>(m.Position);
            return std::nullopt;
        }
        if (!IsJpegStandaloneMarker(*m.Code) && !m.Length) {
            return std::nullopt;
        }
        return m.End();
    });
    return scan;
}

// Where the new directory goes into an existing chain: the position of the link to overwrite
// and the link's old value, which becomes the new directory's next offset.
struct TInsertionPoint {
    // Stream position of the 32-bit link that will point at the new directory.
    uint64_t LinkPosition = 0;
    uint32_t OldLink = 0;
    // Directories in the chain once the new one is in, e.g. 3 when it goes after two.
    int DirectoryCount = 0;
};

// Walks the chain of the little-endian structure whose header is at `header`. The chain is
// followed only inside the stream and never twice through one directory.
std::optional<TInsertionPoint> FindInsertionPoint(const TMemoryStream& stream, uint64_t header,
                                                  int loadIndex) {
    // Starts at header + 4, the header's link to the first directory. Link i leads to directory i,
    // so load index i puts the new directory before old directory i, and a shorter chain puts it
    // at the final zero link; e.g. two directories and load index 5: links 0 and 1 point on, link
    // 2 is zero and is chosen, giving DirectoryCount 3.
    const ByteSpanReader in(stream.Bytes());
    std::optional<TInsertionPoint> point;
    std::set<uint32_t> seen;
    uint64_t linkPosition = header + 4;
    for (int i = 0;; ++i) {
        const auto link = in.U32(static_cast<int64_t>(linkPosition), true);
        if (!link) {
            return std::nullopt;
        }
        if (!point && (i == loadIndex || (*link == 0 && i < loadIndex))) {
            point = TInsertionPoint{linkPosition, *link, 0};
        }
        if (*link == 0) {
            if (point) {
                point->DirectoryCount = i + 1;
            }
            return point;  // none for a negative load index
        }
        // A count outside the stream or a directory met twice gives nullopt, so a cyclic chain
        // cannot loop.
        const auto count = in.U16(*link, true);
        if (!count || !seen.insert(*link).second) {
            return std::nullopt;
        }
        // The next link follows the 2-byte count and 12 bytes per entry.
        linkPosition = uint64_t{*link} + 2 + 12 * uint64_t{*count};
    }
}

}  // namespace

void WriteTiffIptc(TTiffEntryList& list, TMemoryStream& stream, const TImageParams& params,
                   TProgressRecord& /*progress*/) {
    std::vector<uint8_t> block = params.IptcInfo.BuildBlock(false);
    if (block.empty()) {
        return;
    }
    // Counted in LONGs: the last one is completed with zero bytes, so the entry's count covers
    // only bytes that were written.
    const auto longs = static_cast<uint32_t>((block.size() + 3) / 4);
    block.resize(size_t{longs} * 4, 0);
    const uint64_t offset = AlignTiffOutput(stream);
    list.push_back({kTiffTagIptcNaa, kTiffLong, longs, static_cast<uint32_t>(offset)});
    stream.Write(block);
}

void WriteTiffXmp(TTiffEntryList& list, TMemoryStream& stream, const TImageParams& params,
                  TProgressRecord& /*progress*/) {
    if (params.XmpPacket.empty()) {
        return;
    }
    const uint64_t offset = AlignTiffOutput(stream);
    // XMP is counted in bytes, as BYTE values, so it needs no completion after it.
    list.push_back({kTiffTagXmp, kTiffByte, static_cast<uint32_t>(params.XmpPacket.size()),
                    static_cast<uint32_t>(offset)});
    stream.Write(params.XmpPacket.data(), params.XmpPacket.size());
}

void WriteTiffJpegImage(TTiffEntryList& list, TMemoryStream& stream, const TImageBitmap& image,
                        const TImageParams& params, TProgressRecord& progress) {
    // The JPEG is searched for its scan marker only to check it; without one the encode aborts
    // before this function adds any entry or byte.
    const std::vector<uint8_t> jpeg = EncodeThumbnailJpeg(image, params.TiffJpegQuality);
    const std::optional<uint32_t> scan = ScanStart(jpeg);
    if (!scan) {
        progress.Aborting = true;
        return;
    }
    AddTiffShortEntry(list, 259, 6);
    // The JPEG is stored whole at an even position, and the two LONG entries give that offset and
    // its length in bytes.
    const auto offset = static_cast<uint32_t>(AlignTiffOutput(stream));
    stream.Write(jpeg);
    AddTiffLongEntry(list, kTiffTagJpegInterchangeFormat, offset);
    AddTiffLongEntry(list, kTiffTagJpegInterchangeFormatLength, static_cast<uint32_t>(jpeg.size()));
}

// Returns the number of directories in the chain: 1 for a new structure, the count after insertion
// when appending, and 0 when the append target has no little-endian mark or no usable chain.
int EncodeTiffStream(TMemoryStream& stream, const TImageBitmap* image, TImageParams& params,
                     TProgressRecord& progress, const TTiffEncodeOptions& options) {
    const bool append = options.Append;
    const uint64_t p0 = stream.Position();
    int result = 1;
    TInsertionPoint insertion;
    if (!append) {
        // Eight zero bytes hold the header's place until the directory offset is known.
        const std::array<uint8_t, 8> header{};
        stream.Write(header);
    } else {
        const ByteSpanReader in(stream.Bytes());
        // The mark is read little-endian; only a structure with the little-endian byte-order mark
        // can be extended, because every write here is little-endian.
        const auto mark = in.U16(static_cast<int64_t>(p0), true);
        const auto point = mark && *mark == 0x4949
                               ? FindInsertionPoint(stream, p0, params.TiffImageIndex)
                               : std::nullopt;
        if (!point) {
            progress.Aborting = true;
            return 0;
        }
        insertion = *point;
        result = insertion.DirectoryCount;
        // New data goes after everything already in the stream, so existing directories and value
        // areas keep their positions.
        stream.Seek(stream.Size());
    }

    TTiffEntryList entries;
    // With EXIF the EXIF writer supplies the directory's entries; otherwise a description, the
    // DpiX and DpiY resolutions and a unit entry are written.
    if (params.HasExif) {
        WriteExifDirectory(entries, stream, params, progress, options.JpegExif);
    } else {
        AddTiffAsciiEntry(entries, stream, 270, params.TiffImageDescription);
        AddTiffRationalEntry(entries, stream, 282, nullptr, params.DpiX);
        AddTiffRationalEntry(entries, stream, 283, nullptr, params.DpiY);
        AddTiffShortEntry(entries, 296, 2);
        if (options.JpegExif) {
            // The block of a record whose EXIF was cleared: what EXIF requires of a JPEG's IFD0.
            AddTiffShortEntry(entries, 531, 1);
        }
    }
    // Without an image only the metadata entries are written; IPTC and XMP go in only with an
    // image.
    if (image != nullptr) {
        if (options.ImageWriter) {
            options.ImageWriter(entries, stream, *image, params, progress);
        } else {
            WriteTiffJpegImage(entries, stream, *image, params, progress);
        }
        WriteTiffIptc(entries, stream, params, progress);
        WriteTiffXmp(entries, stream, params, progress);
    }
    // An abort returns here, before the header or the old link is set to the new directory.
    if (progress.Aborting) {
        return result;
    }

    // The directory's even offset is fixed now; WriteTiffDirectory aligns again, which then writes
    // nothing.
    const auto offset = static_cast<uint32_t>(AlignTiffOutput(stream));
    if (!append) {
        stream.Seek(p0);
        stream.WriteU16(0x4949, true);
        stream.WriteU16(42, true);
        stream.WriteU32(offset, true);
    } else {
        stream.Seek(insertion.LinkPosition);
        stream.WriteU32(offset, true);
    }
    stream.Seek(offset);
    // The old link value becomes the new directory's next link, splicing it in front of the
    // directory that link pointed at; a new structure ends its chain with 0.
    WriteTiffDirectory(entries, stream, append ? insertion.OldLink : 0);
    return result;
}

}  // namespace kn
