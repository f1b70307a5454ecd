// EXIF block loading and building: any bytes behind "Exif" 00 00 load without reading past
// them, and from the second generation on, load -> build is a fixed point: the blocks built
// from the second and third loads are byte-identical (the thumbnail, whose JPEG is encoded
// afresh each time, is compared by its size only).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "metadata/ExifBlock.h"
#include "platform/bitmap/ImageBitmap.h"

namespace {

struct TGeneration {
    std::unique_ptr<kn::TImageParams> params = std::make_unique<kn::TImageParams>();
    std::vector<uint8_t> block;  // with the thumbnail
    bool built = false;
};

TGeneration Next(const std::vector<uint8_t>& payload) {
    TGeneration g;
    if (!kn::LoadExifBlock(payload.data(), payload.size(), *g.params)) {
        std::abort();  // every payload that starts with "Exif" 00 is taken
    }
    g.built = kn::BuildExifBlock(*g.params, g.block, true);
    return g;
}

std::vector<uint8_t> WithoutThumbnail(kn::TImageParams& params) {
    std::unique_ptr<kn::TImageBitmap> thumbnail = std::move(params.ExifThumbnail);
    std::vector<uint8_t> block;
    kn::BuildExifBlock(params, block, true);
    params.ExifThumbnail = std::move(thumbnail);
    return block;
}

std::pair<int, int> ThumbnailSize(const kn::TImageParams& params) {
    if (!params.ExifThumbnail) {
        return {-1, -1};
    }
    return {params.ExifThumbnail->Width(), params.ExifThumbnail->Height()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), data, data + size);
    const TGeneration first = Next(payload);
    if (!first.built) {
        return 0;
    }
    TGeneration second = Next(first.block);
    if (!second.built) {
        return 0;
    }
    TGeneration third = Next(second.block);
    if (!third.built) {
        return 0;
    }
    if (WithoutThumbnail(*second.params) != WithoutThumbnail(*third.params) ||
        ThumbnailSize(*second.params) != ThumbnailSize(*third.params)) {
        std::abort();
    }
    return 0;
}
