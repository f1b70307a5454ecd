#pragma once

// The commands of the "Edit Exif" and "Edit IPTC" tabs: Clear Exif, EXIF Save Changes, Clear
// IPTC and IPTC Save Changes. Each works on the strip's selected image and does nothing, silently,
// when the strip is empty. They edit the image's one record through the notebook (SetParams,
// EditParams), which tells what shows it and marks the notebook changed, and the preview's copy
// of it, so that the two stay equal; the changes reach files when the image is next saved as
// JPEG.

#include <functional>
#include <string>

namespace kn {

class TImageStore;
class TImageView;
class TStringGrid;

// What the commands work on.
struct TMetadataCommandParts {
    TImageStore& Images;
    TImageView& Preview;  // shows the selected image; its record is a copy of the image's
    TImageView& ExifThumbnail;
    TStringGrid& ExifGrid;
    TStringGrid& IptcGrid;
    bool AddThumbnail;                       // "Add Thumbnail to Exif" is ticked
    std::string DecimalSeparator;            // the one the grids show numbers with
    std::function<void(int index)> Refresh;  // the selection refresh
};

// Clears the image's EXIF the way a JPEG file carries it: the preview's image is written as JPEG
// (in memory) with the preview's record, the record's EXIF fields are cleared, the JPEG's EXIF
// segment is replaced by the cleared record's without encoding the pixels again, and the record
// is read back from that JPEG, so that it keeps its IPTC, XMP and other segments; the XMP
// properties that mirror EXIF fields go. The image's own picture is not touched. Ends with the
// selection refresh.
void ClearExif(const TMetadataCommandParts& parts);

// Stores the editable rows of the EXIF grid in the records (all of the grid or, when a cell
// cannot be read, nothing), marks the image as having EXIF and, when asked, gives it a new EXIF
// thumbnail made from the preview's picture. Ends with the selection refresh.
void SaveExifChanges(const TMetadataCommandParts& parts);

// Empties the image's IPTC lists, removes the XMP properties that mirror IPTC datasets and
// empties the IPTC grid's value column; no refresh.
void ClearIptc(const TMetadataCommandParts& parts);

// Stores the IPTC grid's changed rows in the image's IPTC lists (IptcGridToParams): every other
// dataset stays; the grid keeps the text as typed (no refresh). A value that cannot be stored
// raises kn::Error and changes nothing.
void SaveIptcChanges(const TMetadataCommandParts& parts);

}  // namespace kn
