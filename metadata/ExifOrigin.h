#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/ExifFields.h"
#include "metadata/ImageParams.h"

namespace kn {

// The parts of a record that its EXIF block fills, each compared on its own to tell what was
// changed since the block was loaded: every field of the EXIF field table (by its index there),
// the orientation that tag 274 is written from, and the thumbnail of IFD1.
inline constexpr size_t kExifOrientationPart = kExifFields.size();
inline constexpr size_t kExifThumbnailPart = kExifFields.size() + 1;
inline constexpr size_t kExifPartCount = kExifFields.size() + 2;

// An EXIF block as it was loaded: its bytes, and the record's parts as the load left them, each
// in a form that compares equal exactly when the part is unchanged: the field's bytes (a maker
// note by its raw bytes), for an optional field whether its tag is in ExifTagSet, for a GPS field
// whether its tag is in GpsTagSet; the thumbnail by its pixels. Every load makes one, so the
// parts' images lie back to back in one buffer.
struct TExifOrigin {
    std::vector<uint8_t> Payload;  // the APP1 payload, "Exif" 00 00 included
    // The EXIF was made for an image that had none (RememberMadeExif): there is no block to keep,
    // and the parts' images are those it was made with.
    bool Made = false;
    std::string Images;          // the kExifPartCount images, in part order
    std::vector<uint32_t> Ends;  // where each part's image ends in Images

    std::string_view Image(size_t part) const;
};

// Makes `payload` the block the record's EXIF came from, with the record's parts as they are now.
void RememberExifOrigin(TImageParams& record, std::span<const uint8_t> payload);

// The record's EXIF was made for an image whose file holds none (for the grids and the strip):
// its parts as they are now are remembered, so that a save of the file can tell whether the user
// has edited them since (MadeExifUnedited).
void RememberMadeExif(TImageParams& record);

// The record's EXIF is one made for it (RememberMadeExif) and nothing of it was changed since: a
// JPEG file written with the record's other segments has no need of it.
bool MadeExifUnedited(const TImageParams& record);

// Takes the present state of the given parts as the loaded one, for a loader that adjusts them
// as part of the load (the JPEG reader's resolution). Nothing happens without an origin.
void RefreshExifOrigin(TImageParams& record, std::initializer_list<size_t> parts);

// Which parts differ from their loaded state (kExifPartCount flags); all false without an origin.
std::vector<bool> ChangedExifParts(const TImageParams& record);

}  // namespace kn
