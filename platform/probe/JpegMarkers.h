#pragma once

// The one walk over a JPEG's markers that the reader, the probes and the segment rewriters
// share. It works on any bounds-checked reader that answers U8(offset), U16(offset,
// littleEndian) and Contains(offset, length) with every read checked against the end of the
// data (the metadata engine's ByteSpanReader over bytes in memory, the probe's window over a
// file), so a damaged file never leads it outside its bytes. What a marker means for the walk
// (an error, the end, something to copy) is the caller's to decide.

#include <cstdint>
#include <optional>

namespace kn {

// The start of image may stand at any of the first 150 byte positions.
inline constexpr int64_t kJpegStartSearchPositions = 150;

inline constexpr uint8_t kJpegSoi = 0xD8;
inline constexpr uint8_t kJpegEoi = 0xD9;
inline constexpr uint8_t kJpegSos = 0xDA;

// TEM and the restart markers: no length word follows them.
constexpr bool IsJpegStandaloneMarker(uint8_t code) {
    return code == 0x01 || (code >= 0xD0 && code <= 0xD7);
}

// A frame header (SOF0 to SOF15 but DHT, JPG and DAC).
constexpr bool IsJpegFrameMarker(uint8_t code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// One marker as it stands in the data.
struct TJpegMarker {
    // Where the marker's FF stands, behind the fill bytes (FF FF ...) that may precede it.
    int64_t Position = 0;
    // How many fill bytes were passed to reach it.
    int64_t Fill = 0;
    // Empty when no marker stands there: a byte other than FF, or the data ends.
    std::optional<uint8_t> Code;
    // The big-endian length word behind the code (it counts itself), read for every code that
    // is not standalone; empty when the data ends before it.
    std::optional<uint16_t> Length;
    // The length word and the bytes it counts (at least the word itself) lie in the data.
    bool Fits = false;

    // Just past the marker: its two bytes for a standalone one, else its segment, whose length
    // word counts at least itself.
    int64_t End() const {
        if (!Code || IsJpegStandaloneMarker(*Code) || !Length) {
            return Position + 2;
        }
        return Position + 2 + (*Length < 2 ? 2 : *Length);
    }
    // Where the segment's payload starts, behind the length word.
    int64_t PayloadPosition() const { return Position + 4; }
};

// The marker at `at`, the fill bytes before it passed.
template <class Reader>
TJpegMarker ReadJpegMarker(const Reader& in, int64_t at) {
    TJpegMarker marker;
    while (in.U8(at) == 0xFF && in.U8(at + 1) == 0xFF) {
        ++at;
        ++marker.Fill;
    }
    marker.Position = at;
    if (in.U8(at) != 0xFF) {
        return marker;
    }
    marker.Code = in.U8(at + 1);
    if (!marker.Code || IsJpegStandaloneMarker(*marker.Code)) {
        return marker;
    }
    marker.Length = in.U16(at + 2, false);
    if (marker.Length) {
        marker.Fits = in.Contains(at + 2, *marker.Length < 2 ? 2 : *marker.Length);
    }
    return marker;
}

// The next marker at or after `at` as libjpeg finds it between segments: bytes other than FF
// are passed, then the fill bytes of a run of FF, and an FF followed by 00 (a stuffed zero) is
// passed as well; Fill counts every byte passed. Whatever libjpeg decodes is thus walked to the
// markers it reads, also when stray bytes stand behind the start of image or between segments.
template <class Reader>
TJpegMarker FindJpegMarker(const Reader& in, int64_t at) {
    const int64_t from = at;
    for (;;) {
        while (in.U8(at) && in.U8(at) != 0xFF) {
            ++at;
        }
        TJpegMarker marker = ReadJpegMarker(in, at);
        if (marker.Code == 0x00) {
            at = marker.Position + 2;
            continue;
        }
        marker.Fill = marker.Position - from;
        return marker;
    }
}

// How a walk finds the marker where it goes on.
enum class TJpegWalk {
    // As libjpeg does (FindJpegMarker): stray bytes and stuffed zeros before a marker passed.
    AsDecoder,
    // Exactly where the walk stands (ReadJpegMarker): only fill bytes passed, for a walk that
    // handles every other byte itself.
    Exact,
};

// Walks the markers from `at`: finds the marker there (FindJpegMarker, or ReadJpegMarker for an
// exact walk) and hands it to `visit`, which answers where the walk goes on, most often the
// marker's End(), or std::nullopt to stop. Every walker decides for itself what a damaged file
// means to it (a marker missing, a length that runs past the end, a standalone code before the
// scan); the walk only guarantees that it ends: an answer that does not move past the position
// the marker was read from stops it.
template <class Reader, class Visit>
void ForEachJpegSegment(const Reader& in, int64_t at, Visit&& visit,
                        TJpegWalk walk = TJpegWalk::AsDecoder) {
    for (;;) {
        const TJpegMarker marker =
            walk == TJpegWalk::AsDecoder ? FindJpegMarker(in, at) : ReadJpegMarker(in, at);
        const std::optional<int64_t> next = visit(marker);
        if (!next || *next <= at) {
            return;
        }
        at = *next;
    }
}

// The start of image (FF D8 FF) within the first kJpegStartSearchPositions bytes.
template <class Reader>
std::optional<int64_t> FindJpegStart(const Reader& in) {
    for (int64_t i = 0; i < kJpegStartSearchPositions; ++i) {
        if (in.U8(i) == 0xFF && in.U8(i + 1) == kJpegSoi && in.U8(i + 2) == 0xFF) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace kn
