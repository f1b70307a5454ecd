#include <cstring>
#include <vector>

#include "metadata/ByteSpanReader.h"
#include "metadata/JpegWriter.h"
#include "platform/base/Error.h"
#include "platform/probe/JpegMarkers.h"

namespace kn {

namespace {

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
    const ByteSpanReader in(jpeg);
    const std::optional<int64_t> start = FindJpegStart(in);
    if (!start) {
        throw Error("Cannot rewrite the JPEG segments: the data holds no JPEG image");
    }
    RebuildJpegSegments(params, TMadeExif::LeaveOutUnedited);
    CheckSegmentLengths(params, "JPEG data");

    // Walk the original up to its first scan: the frame and table segments are kept, the
    // APPn and COM segments come from the record, except the first APP0 when it is JFIF
    // (rewritten with the record's resolution when the resolution changed) and the Adobe segment,
    // which describes the coded data and goes among the others in its place. Fill bytes, stray
    // bytes that libjpeg passes over and standalone markers before the scan are dropped.
    std::vector<uint8_t> tables;
    std::vector<uint8_t> adobe;
    std::span<const uint8_t> jfif;
    bool firstApp0 = true;
    int64_t p = *start + 2;
    ForEachJpegSegment(in, p, [&](const TJpegMarker& m) -> std::optional<int64_t> {
        p = m.Position;
        if (!m.Code) {
            throw Error("Cannot rewrite the JPEG segments: the data ends before its first scan");
        }
        const uint8_t marker = *m.Code;
        if (IsJpegStandaloneMarker(marker)) {
            return m.End();
        }
        if (marker < 0xC0 || marker == kJpegSoi || marker == kJpegEoi) {
            throw Error("Cannot rewrite the JPEG segments: a bad marker before the first scan");
        }
        if (!m.Length || *m.Length < 2 || !m.Fits) {
            throw Error("Cannot rewrite the JPEG segments: a segment runs past the end");
        }
        if (marker == kJpegSos) {
            return std::nullopt;
        }
        const std::span<const uint8_t> whole = *in.Slice(m.Position, *m.Length + 2u);
        const std::span<const uint8_t> payload = whole.subspan(4);
        if (marker == kMarkerApp0 && firstApp0) {
            firstApp0 = false;
            if (IsJfifBlock(payload.data(), payload.size())) {
                jfif = payload;
            }
        } else if (marker == kMarkerApp14 && adobe.empty()) {
            adobe.assign(payload.begin(), payload.end());
        } else if (!(marker >= 0xE0 && marker <= 0xEF) && marker != kMarkerCom) {
            tables.insert(tables.end(), whole.begin(), whole.end());
        }
        return m.End();
    });

    std::vector<uint8_t> head;
    PutMarker(head, kJpegSoi);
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
