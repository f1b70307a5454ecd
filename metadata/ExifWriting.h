#pragma once

#include "metadata/ImageParams.h"
#include "metadata/MemoryStream.h"
#include "metadata/ProgressRecord.h"
#include "metadata/TiffWriter.h"

namespace kn {

// Adds IFD0's metadata entries of the record to `ifd0` (writing their value areas), writes the
// EXIF directory and adds its pointer (34665) to `ifd0`; then, when GPSVersionID is not empty,
// the GPS directory and its pointer (34853).
void WriteExifDirectory(TTiffEntryList& ifd0, TMemoryStream& stream, TImageParams& params,
                        TProgressRecord& progress);

// Writes the GPS directory of the record and adds its pointer (34853) to `ifd0`.
void WriteGpsDirectory(TTiffEntryList& ifd0, TMemoryStream& stream, const TImageParams& params,
                       TProgressRecord& progress);

}  // namespace kn
