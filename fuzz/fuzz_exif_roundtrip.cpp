// EXIF block loading and building: any bytes behind "Exif" 00 00 load without reading past
// them; an unchanged record builds the very block it was loaded from; an edited one builds a
// block that loads back with the edit and every other field as it was; and built afresh from the
// fields, from the second generation on, load -> build is a fixed point: the blocks built from
// the second and third loads are byte-identical (the thumbnail, whose JPEG is encoded afresh
// each time, is compared by its size only).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "metadata/ExifBlock.h"
#include "metadata/ExifFields.h"
#include "metadata/ExifOrigin.h"
#include "metadata/ExifPatch.h"
#include "metadata/JpegMarkerList.h"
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
    g.params->ExifOrigin.reset();  // built afresh from the fields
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

// Unchanged, the block comes back as it was; with Make and FNumber edited over the loaded
// structure, it loads back with the edit and every other part as loaded.
void CheckKeptAndPatched(const std::vector<uint8_t>& payload) {
    kn::TImageParams loaded;
    kn::LoadExifBlock(payload.data(), payload.size(), loaded);
    std::vector<uint8_t> block;
    if (!kn::BuildExifBlock(loaded, block, true) || block != payload) {
        std::abort();
    }
    kn::TImageParams edited;
    edited.CopyAllFrom(loaded);
    edited.Make = "Kelvo edited make";
    edited.SetFNumber(5.6);
    std::vector<uint8_t> tiff;
    if (!kn::PatchExifBlock(edited, kn::ChangedExifParts(edited), tiff)) {
        return;  // a structure that cannot be followed is built afresh
    }
    block.assign(payload.begin(), payload.begin() + 6);
    block.insert(block.end(), tiff.begin(), tiff.end());
    kn::TImageParams reloaded;
    kn::LoadExifBlock(block.data(), block.size(), reloaded);
    if (reloaded.Make != edited.Make || reloaded.FNumber != 5.6) {
        std::abort();
    }
    reloaded.ExifOrigin = loaded.ExifOrigin;
    const std::vector<bool> changed = kn::ChangedExifParts(reloaded);
    // An EXIF directory the edit adds to a block without one also holds what EXIF requires in
    // it: the fields that were absent then take the values made for a new block.
    kn::TImageParams made;
    made.CopyAllFrom(loaded);
    kn::GiveNewExif(made, 0, 0);
    const auto requiredWhereAbsent = [&](size_t part) {
        if (part >= kn::kExifFields.size()) {
            return false;
        }
        const kn::TExifField& field = kn::kExifFields[part];
        const std::string name = field.Name;
        const bool required =
            name == "ExifVersion" || name == "FlashPixVersion" || name == "ColorSpace";
        return required && kn::IsExifFieldAbsent(field, loaded) &&
               kn::IsExifFieldAbsent(field, reloaded) == kn::IsExifFieldAbsent(field, made);
    };
    for (size_t part = 0; part < changed.size(); ++part) {
        const std::string name = part < kn::kExifFields.size() ? kn::kExifFields[part].Name : "";
        if (changed[part] && name != "Make" && name != "FNumber" && !requiredWhereAbsent(part)) {
            std::fprintf(stderr, "part %zu (%s) changed by the edit\n", part, name.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), data, data + size);
    if (payload.size() <= kn::kMaxSegmentPayload) {
        CheckKeptAndPatched(payload);
    }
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
