#include "metadata/TiffThumbnail.h"

#include "metadata/ByteSpanReader.h"

namespace kn {

std::span<const uint8_t> JpegImageAt(std::span<const uint8_t> stream, int64_t start) {
    if (start < 0 || static_cast<uint64_t>(start) >= stream.size()) {
        return {};
    }
    const std::span<const uint8_t> rest = stream.subspan(static_cast<size_t>(start));
    for (size_t i = 0; i + 1 < rest.size(); ++i) {
        if (rest[i] == 0xFF && rest[i + 1] == 0xD9) {
            return rest.first(i + 2);
        }
    }
    return rest;
}

std::optional<TJpegFrameSize> JpegFrameSizeOf(std::span<const uint8_t> jpeg) {
    const ByteSpanReader in(jpeg);
    if (in.U8(0) != 0xFF || in.U8(1) != 0xD8) {
        return std::nullopt;
    }
    int64_t p = 2;
    while (true) {
        // Fill bytes (0xFF) may stand between segments.
        while (in.U8(p) == 0xFF && in.U8(p + 1) == 0xFF) {
            ++p;
        }
        const auto ff = in.U8(p);
        const auto marker = in.U8(p + 1);
        if (ff != 0xFF || !marker) {
            return std::nullopt;
        }
        const uint8_t m = *marker;
        if (m == 0xD9 || m == 0xDA) {
            return std::nullopt;  // no frame header before the scan
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            p += 2;  // markers without a length
            continue;
        }
        const auto length = in.U16(p + 2, false);
        if (!length || *length < 2) {
            return std::nullopt;
        }
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            const auto height = in.U16(p + 5, false);
            const auto width = in.U16(p + 7, false);
            if (!height || !width) {
                return std::nullopt;
            }
            return TJpegFrameSize{*width, *height};
        }
        p += 2 + *length;
    }
}

}  // namespace kn
