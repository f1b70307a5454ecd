/*
 * Decides what each JPEG metadata segment becomes when the pixels are encoded anew: the APP2
 * multi-picture index is dropped, and an APP1 XMP segment is rebuilt with the motion-photo
 * properties that locate appended data edited out through UpdateXmpProperties. Every other
 * segment, and an XMP segment those edits leave unchanged, is returned with neither Drop nor
 * Replaced set, meaning kept as is.
 */
#include "metadata/FileLayout.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "metadata/JpegMarkerList.h"
#include "metadata/XmpBlock.h"
#include "metadata/XmpProperties.h"

namespace kn {

namespace {

constexpr std::string_view kCameraNamespace = "http://ns.google.com/photos/1.0/camera/";
constexpr std::string_view kContainerNamespace = "http://ns.google.com/photos/1.0/container/";

// The XMP properties of a motion photo that locate data appended to the file.
const TXmpPropertyEdit kAppendedDataProperties[] = {
    {{kCameraNamespace, "MicroVideo"}, {}},
    {{kCameraNamespace, "MicroVideoVersion"}, {}},
    {{kCameraNamespace, "MicroVideoOffset"}, {}},
    {{kCameraNamespace, "MicroVideoPresentationTimestampUs"}, {}},
    {{kCameraNamespace, "MotionPhoto"}, {}},
    {{kCameraNamespace, "MotionPhotoVersion"}, {}},
    {{kCameraNamespace, "MotionPhotoPresentationTimestampUs"}, {}},
    {{kContainerNamespace, "Directory"}, {}},
};

}  // namespace

bool IsFileLayoutSegment(uint8_t marker, std::span<const uint8_t> payload) {
    // A payload shorter than the four signature bytes never matches.
    static constexpr uint8_t kMpfSignature[4] = {'M', 'P', 'F', 0};
    return marker == kMarkerApp2 && payload.size() >= sizeof kMpfSignature &&
           std::equal(std::begin(kMpfSignature), std::end(kMpfSignature), payload.begin());
}

TSegmentForEncoding SegmentForNewEncoding(uint8_t marker, std::span<const uint8_t> payload) {
    TSegmentForEncoding out;
    if (IsFileLayoutSegment(marker, payload)) {
        out.Drop = true;
        return out;
    }
    if (marker != kMarkerApp1) {
        return out;
    }
    // `start` is where the packet begins inside the payload; the bytes before it (the XMP header)
    // are copied unchanged into the replacement.
    const std::optional<size_t> start = IsXmpBlock(payload.data(), payload.size());
    if (!start) {
        return out;
    }
    std::string packet(payload.begin() + static_cast<std::ptrdiff_t>(*start), payload.end());
    const std::string before = packet;
    // No replacement when the edit fails or changes nothing, so a packet without these properties
    // stays byte for byte as loaded.
    if (!UpdateXmpProperties(packet, kAppendedDataProperties) || packet == before) {
        return out;
    }
    std::vector<uint8_t> replaced(payload.begin(),
                                  payload.begin() + static_cast<std::ptrdiff_t>(*start));
    replaced.insert(replaced.end(), packet.begin(), packet.end());
    out.Replaced = std::move(replaced);
    return out;
}

}  // namespace kn
