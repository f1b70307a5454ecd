#pragma once

// The image resource blocks of a Photoshop APP13 payload: "Photoshop 3.0" and a zero byte, then
// resources of "8BIM", a 2-byte id, a name (a length byte and the name, padded to an even total),
// a 4-byte data size and the data (padded to an even length), all big-endian.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kn {

inline constexpr uint16_t kResolutionResource = 0x03ED;
inline constexpr uint16_t kIptcResource = 0x0404;
inline constexpr uint16_t kIptcDigestResource = 0x0425;
inline constexpr size_t kPhotoshopHeaderLength = 14;  // "Photoshop 3.0" 00

struct TPhotoshopResource {
    uint16_t Id = 0;
    size_t Offset = 0;      // of its "8BIM" in the payload
    size_t Length = 0;      // of the whole resource with its padding (may end at the payload's end)
    size_t DataOffset = 0;  // of its data in the payload
    uint32_t DataSize = 0;  // as declared; the data lies wholly inside the payload
};

struct TPhotoshopBlock {
    std::vector<TPhotoshopResource> Resources;
    // Where the resources that could be read end; bytes from here on are carried as they are.
    size_t TailOffset = 0;
};

// The resources of an APP13 payload; nullopt when it does not start with the Photoshop header.
// Every header and every data range is checked against the payload before it is taken.
std::optional<TPhotoshopBlock> ParsePhotoshopBlock(std::span<const uint8_t> payload);

}  // namespace kn
