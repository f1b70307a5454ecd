#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kn {

// Marker bytes of the segments the list holds.
inline constexpr uint8_t kMarkerApp0 = 0xE0;
inline constexpr uint8_t kMarkerApp1 = 0xE1;
inline constexpr uint8_t kMarkerApp2 = 0xE2;
inline constexpr uint8_t kMarkerApp13 = 0xED;
inline constexpr uint8_t kMarkerApp14 = 0xEE;
inline constexpr uint8_t kMarkerCom = 0xFE;

// The most payload bytes one JPEG segment can carry (its length word counts itself).
inline constexpr size_t kMaxSegmentPayload = 65533;

// True when the payload is an EXIF block: it starts with "Exif" and a zero byte.
bool IsExifBlock(const uint8_t* payload, size_t length);
// True when the payload is a JFIF header: it starts with "JFIF" and a zero byte. The JPEG reader
// takes such a segment standing first among the APP0 segments for the image's density and keeps
// it out of the marker list; every other APP0 segment goes into the list.
bool IsJfifBlock(const uint8_t* payload, size_t length);

// The APPn and COM segments of one JPEG image, each a marker byte and a private copy of its
// payload (the bytes behind the length word), in the order they were appended.
//
// Payloads are kept whole whatever their length; a payload longer than kMaxSegmentPayload
// cannot be written into a JPEG file, and the writer refuses it instead of cutting it.
// An index outside 0 .. Count()-1 raises kn::Error and changes nothing.
class TJpegMarkerList {
public:
    int32_t Count() const { return static_cast<int32_t>(segments_.size()); }

    // Valid until the segment is replaced or removed or the list is cleared.
    const uint8_t* DataOf(int32_t index) const;
    uint8_t MarkerTypeOf(int32_t index) const;
    size_t LengthOf(int32_t index) const;

    // The lowest index whose marker byte is `marker`, or -1.
    int32_t FindMarkerType(uint8_t marker) const;

    void AppendSegment(uint8_t marker, const uint8_t* payload, size_t length);
    void ReplaceMarker(int32_t index, uint8_t marker, const uint8_t* payload, size_t length);
    void RemoveSegment(int32_t index);
    void Clear() { segments_.clear(); }

    // Makes this list a copy of `source`; nothing happens when there is no source.
    void CopyMarkersFrom(const TJpegMarkerList* source);

    // Negative when segment i is written before segment j, 0 when their order is free.
    int32_t CompareMarkers(int32_t i, int32_t j) const;
    void SwapMarkers(int32_t i, int32_t j);

    // Puts the segments in writing order: by marker byte, the chunks of a split ICC profile by
    // their sequence number, and an EXIF APP1 first among the APP1 segments.
    void SortMarkers();

private:
    struct Segment {
        uint8_t marker = 0;
        std::vector<uint8_t> payload;
    };

    const Segment& At(int32_t index) const;

    std::vector<Segment> segments_;
};

}  // namespace kn
