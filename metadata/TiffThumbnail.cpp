/*
 * Locates a JPEG embedded in a byte stream and reads its dimensions without decoding it.
 * JpegImageAt cuts the stream at the first FF D9 pair after the start. JpegFrameSizeOf walks
 * marker segments through ForEachJpegSegment, whose callback returns where the walk goes on, or
 * nullopt to stop it.
 */
#include "metadata/TiffThumbnail.h"

#include "metadata/ByteSpanReader.h"
#include "platform/probe/JpegMarkers.h"

namespace kn {

std::span<const uint8_t> JpegImageAt(std::span<const uint8_t> stream, int64_t start) {
    if (start < 0 || static_cast<uint64_t>(start) >= stream.size()) {
        return {};
    }
    const std::span<const uint8_t> rest = stream.subspan(static_cast<size_t>(start));
    // The first FF D9 pair ends the image: with the pair at rest[40], the span holds 42 bytes.
    for (size_t i = 0; i + 1 < rest.size(); ++i) {
        if (rest[i] == 0xFF && rest[i + 1] == 0xD9) {
            return rest.first(i + 2);
        }
    }
    return rest;
}

std::optional<TJpegFrameSize> JpegFrameSizeOf(std::span<const uint8_t> jpeg) {
    const ByteSpanReader in(jpeg);
    if (in.U8(0) != 0xFF || in.U8(1) != kJpegSoi) {
        return std::nullopt;
    }
    std::optional<TJpegFrameSize> size;
    ForEachJpegSegment(in, 2, [&](const TJpegMarker& m) -> std::optional<int64_t> {
        if (!m.Code || *m.Code == kJpegEoi || *m.Code == kJpegSos) {
            return std::nullopt;  // no frame header before the scan
        }
        if (IsJpegStandaloneMarker(*m.Code)) {
            return m.End();
        }
        if (!m.Length || *m.Length < 2) {
            return std::nullopt;
        }
        if (IsJpegFrameMarker(*m.Code)) {
            // Height and width follow the marker, the 2-byte length and the 1-byte precision, and
            // are big-endian.
            const auto height = in.U16(m.Position + 5, false);
            const auto width = in.U16(m.Position + 7, false);
            if (height && width) {
                size = TJpegFrameSize{*width, *height};
            }
            return std::nullopt;
        }
        return m.End();
    });
    return size;
}

}  // namespace kn
