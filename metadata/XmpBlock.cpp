/*
 * Recognises, unpacks and builds the XMP payload of a JPEG APP1 segment; LoadXmpBlock takes the
 * packet's start from IsXmpBlock.
 */
#include "metadata/XmpBlock.h"

#include <algorithm>
#include <cstring>

namespace kn {

namespace {

// The identifier without its closing version path ("1.0/").
constexpr size_t kXmpPrefixLength = 24;

}  // namespace

std::optional<size_t> IsXmpBlock(const uint8_t* payload, size_t length) {
    // The length check keeps the 24-byte compare and the zero search inside the payload.
    if (payload == nullptr || length <= kXmpNamespace.size() + 1 ||
        std::memcmp(payload, kXmpNamespace.data(), kXmpPrefixLength) != 0) {
        return std::nullopt;
    }
    const uint8_t* end = payload + length;
    const uint8_t* zero = std::find(payload + kXmpPrefixLength, end, 0);
    if (zero == end) {
        return std::nullopt;
    }
    // The packet starts right after the zero: after the full 28-character identifier it starts at
    // 29.
    return static_cast<size_t>(zero - payload) + 1;
}

bool LoadXmpBlock(const uint8_t* payload, size_t length, TImageParams& record) {
    const std::optional<size_t> start = IsXmpBlock(payload, length);
    if (!start) {
        return false;
    }
    // Everything after the zero up to the payload's end is the packet, kept byte for byte.
    record.XmpPacket.assign(reinterpret_cast<const char*>(payload) + *start, length - *start);
    return true;
}

std::vector<uint8_t> BuildXmpBlock(const TImageParams& record) {
    std::vector<uint8_t> block(kXmpNamespace.begin(), kXmpNamespace.end());
    block.push_back(0);
    block.insert(block.end(), record.XmpPacket.begin(), record.XmpPacket.end());
    return block;
}

}  // namespace kn
