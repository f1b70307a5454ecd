/*
 * Walks the resource records that follow the APP13 header, noting where each record and its data
 * lie. It stops at the first record whose signature, fields or data do not fit, and that point
 * becomes the tail offset.
 */
#include "metadata/PhotoshopResources.h"

#include <cstring>

#include "metadata/ByteSpanReader.h"

namespace kn {

std::optional<TPhotoshopBlock> ParsePhotoshopBlock(std::span<const uint8_t> payload) {
    if (payload.size() < kPhotoshopHeaderLength ||
        std::memcmp(payload.data(), "Photoshop 3.0", kPhotoshopHeaderLength) != 0) {
        return std::nullopt;
    }
    const ByteSpanReader in(payload);
    TPhotoshopBlock block;
    int64_t p = kPhotoshopHeaderLength;
    while (true) {
        const auto signature = in.Slice(p, 4);
        if (!signature || std::memcmp(signature->data(), "8BIM", 4) != 0) {
            break;
        }
        const auto id = in.U16(p + 4, false);
        const auto nameLength = in.U8(p + 6);
        if (!id || !nameLength) {
            break;
        }
        // The name with its length byte is padded to an even number of bytes.
        const int64_t nameTotal = (int64_t{*nameLength} + 2) & ~int64_t{1};
        const auto size = in.U32(p + 6 + nameTotal, false);
        const int64_t dataOffset = p + 6 + nameTotal + 4;
        if (!size || !in.Contains(dataOffset, *size)) {
            break;
        }
        // An odd size adds one pad byte, so size 5 ends six bytes after the data offset.
        const int64_t end = dataOffset + *size + (*size & 1);
        TPhotoshopResource r;
        r.Id = *id;
        r.Offset = static_cast<size_t>(p);
        r.DataOffset = static_cast<size_t>(dataOffset);
        r.DataSize = *size;
        // A last resource may lack its pad byte.
        const int64_t clipped = std::min<int64_t>(end, static_cast<int64_t>(payload.size()));
        r.Length = static_cast<size_t>(clipped - p);
        block.Resources.push_back(r);
        // Resuming at the clipped end keeps p within the payload, so a record that fits no further
        // fails its signature read and ends the loop.
        p = clipped;
    }
    block.TailOffset = static_cast<size_t>(p);
    return block;
}

}  // namespace kn
