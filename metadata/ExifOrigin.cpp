/*
 * Keeps, for each part of a record that an EXIF block fills, a byte image of that part, so that
 * comparing a part's present image with the kept one tells whether it changed. TakeImages lays
 * every part's image back to back in one string, and Ends holds each part's cumulative end offset,
 * which Image uses to slice a part out. The two Remember functions build a new origin after a load
 * or after making EXIF; RefreshExifOrigin retakes chosen parts, and ChangedExifParts rebuilds
 * every image and compares. Records hold the origin through a shared pointer, so copies share it
 * until a refresh detaches it.
 */
#include "metadata/ExifOrigin.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/bitmap/ImageBitmap.h"

namespace kn {

namespace {

template <class T>
void AppendBytes(std::string& out, const T* data, size_t count) {
    // count is in elements, so three int32_t values append 12 bytes.
    out.append(reinterpret_cast<const char*>(data), count * sizeof(T));
}

bool Contains(const std::vector<uint16_t>& set, uint16_t tag) {
    return std::find(set.begin(), set.end(), tag) != set.end();
}

void AppendFieldImage(const TExifField& field, const TImageParams& record, std::string& out) {
    std::visit(
        [&out](auto value) {
            using T = decltype(value);
            // A maker note is imaged by its raw bytes.
            if constexpr (std::is_same_v<T, TTagsHandler*>) {
                AppendBytes(out, value->RawData().data(), value->RawData().size());
            } else if constexpr (std::is_pointer_v<T>) {
                AppendBytes(out, value->data(), value->size());
            } else {
                AppendBytes(out, value.data(), value.size());
            }
        },
        field.RefIn(record));
    // The '+' or '-' marker records whether the tag is in the set, so adding or removing a tag
    // counts as a change even when the value bytes stay equal. An optional GPS field is checked
    // against ExifTagSet, not GpsTagSet, since this branch comes first.
    if (field.Optional()) {
        out.push_back(Contains(record.ExifTagSet, field.Tag) ? '+' : '-');
    } else if (field.Directory == TExifDirectory::Gps) {
        out.push_back(Contains(record.GpsTagSet, field.Tag) ? '+' : '-');
    }
}

void AppendThumbnailImage(const TImageBitmap* thumbnail, std::string& out) {
    // No thumbnail gives an empty image. A present one writes a 12-byte head, so the two never
    // compare equal.
    if (thumbnail == nullptr) {
        return;
    }
    // With width, height and format ahead of the pixels, bitmaps that share pixel bytes but differ
    // in shape still compare different.
    const int32_t head[3] = {thumbnail->Width(), thumbnail->Height(),
                             static_cast<int32_t>(thumbnail->Format())};
    AppendBytes(out, head, 3);
    AppendBytes(out, thumbnail->Data(), thumbnail->SizeBytes());
}

// Parts below the field count are table fields, the next one is the orientation, and every later
// index is taken as the thumbnail.
void AppendPartImage(size_t part, const TImageParams& record, std::string& out) {
    if (part < kExifFields.size()) {
        AppendFieldImage(kExifFields[part], record, out);
    } else if (part == kExifOrientationPart) {
        AppendBytes(out, &record.TiffOrientation, 1);
    } else {
        AppendThumbnailImage(record.ExifThumbnail.get(), out);
    }
}

// The images of every part, back to back.
void TakeImages(const TImageParams& record, TExifOrigin& origin) {
    origin.Images.clear();
    origin.Ends.clear();
    origin.Ends.reserve(kExifPartCount);
    const TImageBitmap* thumbnail = record.ExifThumbnail.get();
    // The fields take a few kilobytes at most, and the maker note its raw bytes.
    origin.Images.reserve(4096 + record.MakerNote.RawData().size() +
                          (thumbnail != nullptr ? thumbnail->SizeBytes() : 0));
    for (size_t part = 0; part < kExifPartCount; ++part) {
        AppendPartImage(part, record, origin.Images);
        // Ends is cumulative: images of 4, 0 and 6 bytes give Ends 4, 4, 10.
        origin.Ends.push_back(static_cast<uint32_t>(origin.Images.size()));
    }
}

}  // namespace

std::string_view TExifOrigin::Image(size_t part) const {
    // part must be below Ends.size(). With Ends 4, 4, 10, part 2 starts at Ends[1] = 4 and spans 6
    // bytes.
    const uint32_t begin = part == 0 ? 0 : Ends[part - 1];
    return std::string_view(Images).substr(begin, Ends[part] - begin);
}

void RememberExifOrigin(TImageParams& record, std::span<const uint8_t> payload) {
    auto origin = std::make_shared<TExifOrigin>();
    origin->Payload.assign(payload.begin(), payload.end());
    TakeImages(record, *origin);
    record.ExifOrigin = std::move(origin);
}

void RememberMadeExif(TImageParams& record) {
    auto origin = std::make_shared<TExifOrigin>();
    origin->Made = true;
    TakeImages(record, *origin);
    record.ExifOrigin = std::move(origin);
}

bool MadeExifUnedited(const TImageParams& record) {
    // Only a made origin qualifies; a loaded block is never reported as unedited here.
    if (!record.HasExif || !record.ExifOrigin || !record.ExifOrigin->Made) {
        return false;
    }
    const std::vector<bool> changed = ChangedExifParts(record);
    return std::none_of(changed.begin(), changed.end(), [](bool c) { return c; });
}

void RefreshExifOrigin(TImageParams& record, std::initializer_list<size_t> parts) {
    if (!record.ExifOrigin) {
        return;
    }
    // Copies of the record share the origin; they keep what they were given.
    if (record.ExifOrigin.use_count() > 1) {
        // Copy-on-write: other holders keep the images they were given.
        record.ExifOrigin = std::make_shared<TExifOrigin>(*record.ExifOrigin);
    }
    TExifOrigin& origin = *record.ExifOrigin;
    std::vector<std::pair<size_t, std::string>> fresh;
    bool sameLengths = true;
    for (const size_t part : parts) {
        std::string image;
        AppendPartImage(part, record, image);
        sameLengths = sameLengths && image.size() == origin.Image(part).size();
        fresh.emplace_back(part, std::move(image));
    }
    // When every new image has its old length, splicing it in place leaves Ends valid.
    if (sameLengths) {
        for (const auto& [part, image] : fresh) {
            const std::string_view old = origin.Image(part);
            // The old slice's offset is its data pointer minus the buffer start. A same-size
            // replace keeps Images the same length, so the next part's view is still taken
            // correctly.
            origin.Images.replace(static_cast<size_t>(old.data() - origin.Images.data()),
                                  old.size(), image);
        }
        return;
    }
    // The other parts keep their loaded images.
    std::string images;
    std::vector<uint32_t> ends;
    ends.reserve(kExifPartCount);
    // The loop reads old images from origin.Images, so the buffer must be swapped only after the
    // loop has finished.
    for (size_t part = 0; part < kExifPartCount; ++part) {
        const auto refreshed = std::find_if(fresh.begin(), fresh.end(),
                                            [part](const auto& f) { return f.first == part; });
        if (refreshed != fresh.end()) {
            images += refreshed->second;
        } else {
            images += origin.Image(part);
        }
        ends.push_back(static_cast<uint32_t>(images.size()));
    }
    origin.Images = std::move(images);
    origin.Ends = std::move(ends);
}

std::vector<bool> ChangedExifParts(const TImageParams& record) {
    std::vector<bool> changed(kExifPartCount, false);
    if (!record.ExifOrigin) {
        return changed;
    }
    std::string image;
    for (size_t part = 0; part < kExifPartCount; ++part) {
        image.clear();
        AppendPartImage(part, record, image);
        // Images are compared whole, so a difference in the tag-set marker alone marks the part as
        // changed.
        changed[part] = image != record.ExifOrigin->Image(part);
    }
    return changed;
}

}  // namespace kn
