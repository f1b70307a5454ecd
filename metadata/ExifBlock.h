#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "metadata/ImageParams.h"

namespace kn {

// The EXIF block: the payload of a JPEG APP1 segment, "Exif" 00 00 followed by a TIFF structure
// (IFD0 with the EXIF and GPS directories, and IFD1 with the thumbnail as a JPEG).

// Loads an EXIF block into the record: its EXIF and GPS fields, the maker note, HasExif and the
// thumbnail of IFD1, which is kept as stored (not turned by the Orientation; whoever shows or
// delivers it turns it, see ApplyExifOrientation). The block itself becomes the record's
// ExifOrigin. False, and the record unchanged, when the payload is not an EXIF block. A block
// whose TIFF structure is refused still loads: the fields take their absent values, HasExif is
// set and the thumbnail is empty.
bool LoadExifBlock(const uint8_t* payload, size_t length, TImageParams& record);

// Builds the EXIF block of the record, with the "Exif" 00 00 prefix or, without it, only the
// TIFF structure. A record whose EXIF came from a block (ExifOrigin) gives that block byte for
// byte when nothing of it was changed, and otherwise that block with only the changed parts
// rewritten (PatchExifBlock), in its own byte order. Other records, and blocks whose structure
// cannot be followed, are built afresh from the fields, little-endian. The block must fit one JPEG
// segment (kMaxSegmentPayload bytes with the prefix): when the thumbnail makes it too long the
// thumbnail is left out, and when it is still too long the result is false and `block` is empty.
bool BuildExifBlock(TImageParams& record, std::vector<uint8_t>& block, bool withPrefix);

// Gives a record EXIF for a picture of width x height pixels that had none, with what EXIF
// requires of a JPEG file beside the user's values, so that readers and validators find every
// tag they look for: HasExif; the EXIF version (0230) and FlashPix version (0100); the colour
// space, uncalibrated (the picture's own is not known); the picture's size; chroma samples
// centred; and a resolution, the record's DPI (72 when it has none worth stating). Values the
// record holds stay as they are.
void GiveNewExif(TImageParams& record, int32_t width, int32_t height);

// The record of a picture that is written with its pixels turned upright by its Orientation:
// it says Orientation 1, and its EXIF thumbnail, stored as the picture was, is turned the same
// way, so that it shows the picture that is written; the EXIF image size follows the turn.
void DescribeTurnedUpright(TImageParams& record);

// Copies the EXIF and GPS fields, ExifTagSet and the maker note. The optional fields go through
// their setters, so the destination's ExifTagSet is the source's corrected by their values; the
// resolutions and the orientation go through theirs, so DpiX, DpiY and TiffOrientation follow.
void CopyExifFields(const TImageParams& source, TImageParams& destination);

}  // namespace kn
