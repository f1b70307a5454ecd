#pragma once

#include <string_view>

#include "metadata/ImageParams.h"
#include "metadata/MemoryStream.h"
#include "metadata/ProgressRecord.h"
#include "metadata/TiffWriter.h"

namespace kn {

struct TExifField;

// Adds IFD0's metadata entries of the record to `ifd0` (writing their value areas), writes the
// EXIF directory and adds its pointer (34665) to `ifd0`; then, when any GPS field is present,
// the GPS directory and its pointer (34853). The EXIF directory of a JPEG file's block
// (`jpegExif`) also says that the JPEG's components are Y, Cb and Cr, as EXIF requires of
// compressed pictures.
void WriteExifDirectory(TTiffEntryList& ifd0, TMemoryStream& stream, TImageParams& params,
                        TProgressRecord& progress, bool jpegExif = false);

// The EXIF version a block says it follows when the record holds none: a block without one is
// no valid EXIF.
inline constexpr std::string_view kDefaultExifVersion = "0230";

// Writes the GPS directory of the record, the fields that are present only, and adds its
// pointer (34853) to `ifd0`.
void WriteGpsDirectory(TTiffEntryList& ifd0, TMemoryStream& stream, TImageParams& params,
                       TProgressRecord& progress);

// A GPS field is present when its tag was read (GpsTagSet) or it holds a value other than its
// absent one (the altitude reference: other than empty and 0). No GPS field is ever written that
// is not present, so a file never gains a position it did not have.
bool GpsFieldPresent(const TExifField& field, const TImageParams& params);
bool AnyGpsFieldPresent(const TImageParams& params);

// The entries of the three directories as the writer builds them from the record, their value
// areas written into `stream`, the directories themselves not written (no pointer entries); with
// `jpegExif` as WriteExifDirectory has it.
struct TExifEntryLists {
    TTiffEntryList Ifd0;
    TTiffEntryList Exif;
    TTiffEntryList Gps;
};
TExifEntryLists CollectExifEntries(TMemoryStream& stream, TImageParams& params,
                                   bool jpegExif = false);

// The tags EXIF requires of the EXIF directory of a JPEG file: its versions, how its components
// are ordered, its colour space and its picture's size.
inline constexpr uint16_t kRequiredJpegExifTags[] = {36864, 37121, 40960, 40961, 40962, 40963};

}  // namespace kn
