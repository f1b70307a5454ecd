#include <cstring>
#include <vector>

#include "metadata/ByteSpanReader.h"
#include "metadata/JpegWriter.h"
#include "platform/base/Error.h"

namespace kn {

namespace {

constexpr uint8_t kMarkerSos = 0xDA;
constexpr uint64_t kStartSearchPositions = 150;

void PutMarker(std::vector<uint8_t>& out, uint8_t marker) {
    out.push_back(0xFF);
    out.push_back(marker);
}

void PutSegment(std::vector<uint8_t>& out, uint8_t marker, std::span<const uint8_t> payload) {
    PutMarker(out, marker);
    const size_t length = payload.size() + 2;
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), payload.begin(), payload.end());
}

bool IsJfif(std::span<const uint8_t> payload) {
    return payload.size() >= 5 && std::memcmp(payload.data(), "JFIF", 5) == 0;
}

std::vector<uint8_t> JfifPayload(const TImageParams& params) {
    auto density = [](int32_t dpi) { return dpi <= 0 ? 300 : std::min(dpi, 65535); };
    const int x = density(params.DpiX);
    const int y = density(params.DpiY);
    return {'J',
            'F',
            'I',
            'F',
            0,
            1,
            1,
            1,
            static_cast<uint8_t>(x >> 8),
            static_cast<uint8_t>(x),
            static_cast<uint8_t>(y >> 8),
            static_cast<uint8_t>(y),
            0,
            0};
}

}  // namespace

void RewriteJpegSegments(std::span<const uint8_t> jpeg, TImageParams& params, TByteSink& sink) {
    uint64_t start = 0;
    while (start < kStartSearchPositions && !(start + 3 <= jpeg.size() && jpeg[start] == 0xFF &&
                                              jpeg[start + 1] == 0xD8 && jpeg[start + 2] == 0xFF)) {
        ++start;
    }
    if (start == kStartSearchPositions) {
        throw Error("Cannot rewrite the JPEG segments: the data holds no JPEG image");
    }
    RebuildJpegSegments(params);
    CheckSegmentLengths(params, "JPEG data");

    // Walk the original up to its first scan: the frame and table segments are kept, the
    // APPn and COM segments come from the record, except the first APP0 (rewritten with the
    // record's resolution when it was JFIF and the resolution changed) and the Adobe segment,
    // which describes the coded data and goes among the others in its place.
    const ByteSpanReader in(jpeg);
    std::vector<uint8_t> tables;
    std::vector<uint8_t> adobe;
    std::span<const uint8_t> jfif;
    bool firstApp0 = true;
    int64_t p = static_cast<int64_t>(start) + 2;
    while (true) {
        while (in.U8(p) == 0xFF && in.U8(p + 1) == 0xFF) {
            ++p;  // fill bytes
        }
        const auto ff = in.U8(p);
        const auto marker = in.U8(p + 1);
        if (ff != 0xFF || !marker) {
            throw Error("Cannot rewrite the JPEG segments: the data ends before its first scan");
        }
        if (*marker == 0x01 || (*marker >= 0xD0 && *marker <= 0xD7)) {
            p += 2;
            continue;
        }
        if (*marker < 0xC0 || *marker == 0xD8 || *marker == 0xD9) {
            throw Error("Cannot rewrite the JPEG segments: a bad marker before the first scan");
        }
        const auto length = in.U16(p + 2, false);
        if (!length || *length < 2 || !in.Contains(p + 2, *length)) {
            throw Error("Cannot rewrite the JPEG segments: a segment runs past the end");
        }
        const std::span<const uint8_t> whole = jpeg.subspan(static_cast<size_t>(p), *length + 2u);
        const std::span<const uint8_t> payload = whole.subspan(4);
        if (*marker == kMarkerSos) {
            break;
        }
        if (*marker == kMarkerApp0 && firstApp0) {
            firstApp0 = false;
            if (IsJfif(payload)) {
                jfif = payload;
            }
        } else if (*marker == kMarkerApp14 && adobe.empty()) {
            adobe.assign(payload.begin(), payload.end());
        } else if (!(*marker >= 0xE0 && *marker <= 0xEF) && *marker != kMarkerCom) {
            tables.insert(tables.end(), whole.begin(), whole.end());
        }
        p += 2 + *length;
    }

    std::vector<uint8_t> head;
    PutMarker(head, 0xD8);
    if (!jfif.empty()) {
        // The file's own JFIF segment while the resolution is the one it gave.
        const bool unchanged =
            params.DpiAsLoaded == std::array<int32_t, 2>{params.DpiX, params.DpiY};
        if (unchanged) {
            PutSegment(head, kMarkerApp0, jfif);
        } else {
            PutSegment(head, kMarkerApp0, JfifPayload(params));
        }
    }
    for (const TJpegSegmentToWrite& segment : SegmentsForWriting(params.MarkerList, adobe)) {
        PutSegment(head, segment.Marker, segment.Payload);
    }
    head.insert(head.end(), tables.begin(), tables.end());
    sink.Write(head);
    sink.Write(jpeg.subspan(static_cast<size_t>(p)));
}

void RewriteJpegFileSegments(std::span<const uint8_t> jpeg, const std::string& path,
                             TImageParams& params) {
    TAtomicFileSink file(path);
    try {
        RewriteJpegSegments(jpeg, params, file);
    } catch (const Error& e) {
        throw Error("Cannot save \"" + path + "\": " + e.what());
    }
    file.Commit();
    params.FileType = 3;
}

}  // namespace kn
