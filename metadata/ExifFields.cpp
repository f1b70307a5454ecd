/*
 * Look-ups in, and generic operations on, the kExifFields table. Each operation calls a row's Ref
 * to get a variant pointing into one record, and std::visit dispatches on its alternative. Number
 * spans are handled element by element against the row's Absent value, texts by emptiness, and the
 * maker note through its handler.
 */
#include "metadata/ExifFields.h"

#include <algorithm>
#include <type_traits>

#include "platform/base/Error.h"

namespace kn {

// A linear search that returns the first row whose name matches, or null when none does.
const TExifField* FindExifField(std::string_view name) {
    for (const TExifField& field : kExifFields) {
        if (name == field.Name)
            return &field;
    }
    return nullptr;
}

// Rows are matched by their Ref function pointer. A member without a row throws, so ExifFieldOf
// fails at first use instead of returning a bad reference.
const TExifField* FindExifFieldByRef(TExifFieldRef (*ref)(TImageParams&)) {
    for (const TExifField& field : kExifFields) {
        if (field.Ref == ref)
            return &field;
    }
    throw Error("EXIF field table: a record member without an entry");
}

void SetExifFieldAbsent(const TExifField& field, TImageParams& params) {
    std::visit(
        [&field](auto target) {
            using T = decltype(target);
            if constexpr (std::is_same_v<T, std::span<double>>) {
                std::fill(target.begin(), target.end(), field.Absent);
            } else if constexpr (std::is_same_v<T, std::span<int32_t>>) {
                // Absent is stored as a double and cast here, so -1 becomes -1 for integer rows.
                std::fill(target.begin(), target.end(), static_cast<int32_t>(field.Absent));
            } else if constexpr (std::is_same_v<T, TTagsHandler*>) {
                target->Clear();
            } else {
                target->clear();
            }
        },
        field.RefIn(params));
}

void CopyExifFieldValue(const TExifField& field, const TImageParams& source,
                        TImageParams& destination) {
    // Source and destination use the same row, so both variants hold the same alternative and
    // std::get cannot fail.
    const TExifFieldRef from = field.RefIn(source);
    std::visit(
        [&from](auto target) {
            using T = decltype(target);
            const T value = std::get<T>(from);
            if constexpr (std::is_same_v<T, TTagsHandler*>) {
                target->CopyTagsFrom(*value);
            } else if constexpr (std::is_pointer_v<T>) {
                *target = *value;
            } else {
                // Both spans come from the same member, so they have the same length and the copy
                // stays in bounds.
                std::copy(value.begin(), value.end(), target.begin());
            }
        },
        field.RefIn(destination));
}

bool IsExifFieldAbsent(const TExifField& field, const TImageParams& params) {
    return std::visit(
        [&field](auto target) {
            using T = decltype(target);
            if constexpr (std::is_same_v<T, std::span<double>>) {
                // A field is absent only when every element is. An ISOSpeedRatings array with one
                // nonzero element counts as held.
                return std::all_of(target.begin(), target.end(),
                                   [&field](double v) { return v == field.Absent; });
            } else if constexpr (std::is_same_v<T, std::span<int32_t>>) {
                return std::all_of(target.begin(), target.end(), [&field](int32_t v) {
                    return v == static_cast<int32_t>(field.Absent);
                });
            } else if constexpr (std::is_same_v<T, TTagsHandler*>) {
                // A maker note counts as absent only with neither raw bytes nor parsed entries.
                return target->RawLength() == 0 && target->EntryCount() == 0;
            } else {
                return target->empty();
            }
        },
        field.RefIn(params));
}

}  // namespace kn
