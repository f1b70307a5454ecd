#include "metadata/ExifOrigin.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <variant>

#include "platform/bitmap/ImageBitmap.h"

namespace kn {

namespace {

template <class T>
void AppendBytes(std::string& out, const T* data, size_t count) {
    out.append(reinterpret_cast<const char*>(data), count * sizeof(T));
}

bool Contains(const std::vector<uint16_t>& set, uint16_t tag) {
    return std::find(set.begin(), set.end(), tag) != set.end();
}

std::string FieldImage(const TExifField& field, const TImageParams& record) {
    std::string out;
    std::visit(
        [&out](auto value) {
            using T = decltype(value);
            if constexpr (std::is_same_v<T, TTagsHandler*>) {
                AppendBytes(out, value->RawData().data(), value->RawData().size());
            } else if constexpr (std::is_pointer_v<T>) {
                AppendBytes(out, value->data(), value->size());
            } else {
                AppendBytes(out, value.data(), value.size());
            }
        },
        field.RefIn(record));
    if (field.Optional()) {
        out.push_back(Contains(record.ExifTagSet, field.Tag) ? '+' : '-');
    } else if (field.Directory == TExifDirectory::Gps) {
        out.push_back(Contains(record.GpsTagSet, field.Tag) ? '+' : '-');
    }
    return out;
}

std::string ThumbnailImage(const TImageBitmap* thumbnail) {
    std::string out;
    if (thumbnail == nullptr) {
        return out;
    }
    const int32_t head[3] = {thumbnail->Width(), thumbnail->Height(),
                             static_cast<int32_t>(thumbnail->Format())};
    AppendBytes(out, head, 3);
    AppendBytes(out, thumbnail->Data(), thumbnail->SizeBytes());
    return out;
}

}  // namespace

std::string ExifPartImage(size_t part, const TImageParams& record) {
    if (part < kExifFields.size()) {
        return FieldImage(kExifFields[part], record);
    }
    if (part == kExifOrientationPart) {
        std::string out;
        AppendBytes(out, &record.TiffOrientation, 1);
        return out;
    }
    return ThumbnailImage(record.ExifThumbnail.get());
}

void RememberExifOrigin(TImageParams& record, std::span<const uint8_t> payload) {
    auto origin = std::make_shared<TExifOrigin>();
    origin->Payload.assign(payload.begin(), payload.end());
    origin->Parts.reserve(kExifPartCount);
    for (size_t part = 0; part < kExifPartCount; ++part) {
        origin->Parts.push_back(ExifPartImage(part, record));
    }
    record.ExifOrigin = std::move(origin);
}

void RefreshExifOrigin(TImageParams& record, std::initializer_list<size_t> parts) {
    if (!record.ExifOrigin) {
        return;
    }
    // Copies of the record share the origin; they keep what they were given.
    if (record.ExifOrigin.use_count() > 1) {
        record.ExifOrigin = std::make_shared<TExifOrigin>(*record.ExifOrigin);
    }
    for (const size_t part : parts) {
        record.ExifOrigin->Parts[part] = ExifPartImage(part, record);
    }
}

std::vector<bool> ChangedExifParts(const TImageParams& record) {
    std::vector<bool> changed(kExifPartCount, false);
    if (!record.ExifOrigin) {
        return changed;
    }
    for (size_t part = 0; part < kExifPartCount; ++part) {
        changed[part] = ExifPartImage(part, record) != record.ExifOrigin->Parts[part];
    }
    return changed;
}

}  // namespace kn
