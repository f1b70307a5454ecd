#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "metadata/ImageParams.h"

namespace kn {

// The XMP payload of a JPEG APP1 segment: the XMP namespace identifier, one zero byte, then the
// packet, which the record keeps and writes back byte for byte without parsing it.
inline constexpr std::string_view kXmpNamespace = "http://ns.adobe.com/xap/1.0/";

// The position of the packet in the payload, or nullopt when the payload is not an XMP payload:
// 29 bytes or fewer, another identifier within its first 24 characters (any version path is
// taken), or no zero byte to end the identifier.
std::optional<size_t> IsXmpBlock(const uint8_t* payload, size_t length);

// The payload's packet into XmpPacket; false, and the record unchanged, when it is not XMP.
bool LoadXmpBlock(const uint8_t* payload, size_t length, TImageParams& record);

// The identifier, a zero byte and the record's packet.
std::vector<uint8_t> BuildXmpBlock(const TImageParams& record);

}  // namespace kn
