/*
 * Holds the APPn and COM segments of one image as marker bytes with owned payload copies, and
 * orders them for writing. Every indexed access, whether reading, replacing, removing, comparing
 * or swapping, first goes through At(), so a bad index throws before anything changes. SortMarkers
 * drives the generic index sort through CompareMarkers and SwapMarkers, then moves EXIF APP1
 * segments to the head of the APP1 group.
 */
#include "metadata/JpegMarkerList.h"

#include <cstring>
#include <string>

#include "metadata/QuickSortIndexes.h"
#include "platform/base/Error.h"

namespace kn {

namespace {

// "ICC_PROFILE" and its zero byte, followed by the chunk's sequence number and the chunk count.
constexpr char kIccSignature[] = "ICC_PROFILE";
// Twelve bytes: the eleven letters and the terminating zero, so the sequence number sits right
// behind it at offset 12 and the chunk count at 13.
constexpr size_t kIccSignatureLength = sizeof(kIccSignature);  // with the zero byte
constexpr size_t kIccSequenceOffset = 12;

bool IsIccChunk(uint8_t marker, const std::vector<uint8_t>& payload) {
    // More than 13 bytes guarantees that both the sequence byte (12) and the count byte (13) exist
    // before CompareMarkers reads offset 12.
    return marker == kMarkerApp2 && payload.size() > 13 &&
           std::memcmp(payload.data(), kIccSignature, kIccSignatureLength) == 0;
}

}  // namespace

bool IsExifBlock(const uint8_t* payload, size_t length) {
    return payload != nullptr && length >= 5 && std::memcmp(payload, "Exif", 5) == 0;
}

bool IsJfifBlock(const uint8_t* payload, size_t length) {
    return payload != nullptr && length >= 5 && std::memcmp(payload, "JFIF", 5) == 0;
}

const TJpegMarkerList::Segment& TJpegMarkerList::At(int32_t index) const {
    // Checked before any use, so callers such as ReplaceMarker and RemoveSegment can call At()
    // purely to validate and stay unchanged on failure.
    if (index < 0 || index >= Count()) {
        throw Error("JPEG segment list: index " + std::to_string(index) + " out of range (" +
                    std::to_string(Count()) + " segments)");
    }
    return segments_[static_cast<size_t>(index)];
}

const uint8_t* TJpegMarkerList::DataOf(int32_t index) const {
    return At(index).payload.data();
}

uint8_t TJpegMarkerList::MarkerTypeOf(int32_t index) const {
    return At(index).marker;
}

size_t TJpegMarkerList::LengthOf(int32_t index) const {
    return At(index).payload.size();
}

int32_t TJpegMarkerList::FindMarkerType(uint8_t marker) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (segments_[static_cast<size_t>(i)].marker == marker)
            return i;
    }
    return -1;
}

void TJpegMarkerList::AppendSegment(uint8_t marker, const uint8_t* payload, size_t length) {
    Segment segment{marker, {}};
    // With a zero length the payload stays empty, and the pointer is never read, so a null pointer
    // is accepted there.
    if (length > 0)
        segment.payload.assign(payload, payload + length);
    segments_.push_back(std::move(segment));
}

void TJpegMarkerList::ReplaceMarker(int32_t index, uint8_t marker, const uint8_t* payload,
                                    size_t length) {
    // Only validates the index; a bad one throws before the copy or any change.
    At(index);
    // Copy first: the new payload may be a view into the old one.
    std::vector<uint8_t> copy;
    if (length > 0)
        copy.assign(payload, payload + length);
    Segment& segment = segments_[static_cast<size_t>(index)];
    segment.marker = marker;
    segment.payload = std::move(copy);
}

void TJpegMarkerList::RemoveSegment(int32_t index) {
    At(index);
    // Later segments move down one index, so indexes held from before the removal shift.
    segments_.erase(segments_.begin() + index);
}

void TJpegMarkerList::CopyMarkersFrom(const TJpegMarkerList* source) {
    // A self-copy is skipped, leaving the list as it is.
    if (source == nullptr || source == this)
        return;
    segments_ = source->segments_;
}

int32_t TJpegMarkerList::CompareMarkers(int32_t i, int32_t j) const {
    const Segment& a = At(i);
    const Segment& b = At(j);
    if (a.marker == b.marker && IsIccChunk(a.marker, a.payload) &&
        IsIccChunk(b.marker, b.payload)) {
        // Two ICC chunks with sequence bytes 3 and 1 give 2, so chunk 1 sorts first and the
        // profile reassembles in order.
        return int32_t{a.payload[kIccSequenceOffset]} - int32_t{b.payload[kIccSequenceOffset]};
    }
    // Otherwise ordered by marker byte alone: APP1 (0xE1) against COM (0xFE) gives -29, so APP1 is
    // written first.
    return int32_t{a.marker} - int32_t{b.marker};
}

void TJpegMarkerList::SwapMarkers(int32_t i, int32_t j) {
    At(i);
    At(j);
    std::swap(segments_[static_cast<size_t>(i)], segments_[static_cast<size_t>(j)]);
}

void TJpegMarkerList::SortMarkers() {
    QuickSortIndexes(
        Count(), [this](int32_t i, int32_t j) { return CompareMarkers(i, j); },
        [this](int32_t i, int32_t j) { SwapMarkers(i, j); });

    // After the sort all APP1 segments stand together, so the lowest APP1 index is the start of
    // that group.
    const int32_t first = FindMarkerType(kMarkerApp1);
    if (first < 0)
        return;
    // Every later EXIF APP1 is exchanged into the first APP1 place, so with several of them
    // the last one ends first.
    for (int32_t m = first + 1; m < Count(); ++m) {
        const Segment& s = segments_[static_cast<size_t>(m)];
        if (s.marker == kMarkerApp1 && IsExifBlock(s.payload.data(), s.payload.size())) {
            SwapMarkers(first, m);
        }
    }
}

}  // namespace kn
