#include "metadata/ByteSpanReader.h"
#include "metadata/TiffDecoder.h"
#include "metadata/TiffTagNames.h"
#include "metadata/TiffTypes.h"

namespace kn {

namespace {

std::span<const uint8_t> StreamBytes(const TTIFFDirectory& dir) {
    return dir.Stream ? dir.Stream->Bytes() : std::span<const uint8_t>();
}

}  // namespace

void LoadTiffIptc(const TTIFFDirectory& dir, TImageParams& params) {
    const int index = FindTiffTag(kTiffTagIptcNaa, dir);
    if (index < 0) {
        params.IptcInfo.Clear();
        return;
    }
    const TTIFFEntry& e = dir.Entries[index];
    // The value is always an offset, even when it would fit in the entry; a block that runs
    // past the stream is cut at its end.
    const uint64_t length = static_cast<uint64_t>(TiffTypeSize(e.Type)) * e.Count;
    const std::span<const uint8_t> block =
        ByteSpanReader(StreamBytes(dir)).Available(dir.Base + e.Value, length);
    params.IptcInfo.ParseBlock(block.data(), block.size());
}

void LoadTiffXmp(const TTIFFDirectory& dir, TImageParams& params) {
    params.XmpPacket.clear();
    const int index = FindTiffTag(kTiffTagXmp, dir);
    if (index < 0) {
        return;
    }
    const TTIFFEntry& e = dir.Entries[index];
    if (e.Type != kTiffByte && e.Type != kTiffUndefined) {
        return;
    }
    // Always read at the offset, whatever the count; a packet that runs past the stream is cut.
    const std::span<const uint8_t> packet =
        ByteSpanReader(StreamBytes(dir)).Available(dir.Base + e.Value, e.Count);
    params.XmpPacket.assign(packet.begin(), packet.end());
}

}  // namespace kn
