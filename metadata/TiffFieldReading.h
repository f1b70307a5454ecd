#pragma once

#include "metadata/ExifFields.h"
#include "metadata/TiffDirectory.h"

namespace kn {

// Fills the fields of the EXIF field table that live in directory `which` from `dir`, in the
// table's order, with the reading rule of each field (string, in-entry string, fraction,
// fraction items, integer, integer items, one byte, wide string, maker note). Optional fields
// go through their setters. Fields that the TIFF decoder fills itself (ImageDescription, the
// resolutions, the user comment) are left alone.
void ReadExifTableFields(TExifDirectory which, const TTIFFDirectory& dir, TImageParams& params);

}  // namespace kn
