#pragma once

#include "metadata/ImageParams.h"
#include "metadata/MemoryStream.h"
#include "metadata/ProgressRecord.h"
#include "metadata/TiffDirectory.h"

namespace kn {

class TImageBitmap;
class TAlphaMask;

// Reads the TIFF structure at the stream's position into `params`: the directory the record's
// load index names (IFD1 for an EXIF thumbnail), its EXIF and GPS sub-directories, the IPTC
// (33723) and XMP (700) tags, the codec settings and the DPI. `imageCount` receives the number
// of directories in the main chain.
//
// `progress.Aborting` is set when the stream is refused: a bad byte-order mark, BitsPerSample
// values that differ, and, after the fields are filled, an image without size outside thumbnail
// mode or, in thumbnail mode, a thumbnail over 400 pixels or one that cannot be decoded.
//
// Pixels: TIFF image pixels are the image platform's (Qt's TIFF reader), so outside thumbnail
// mode no pixels are decoded here.
struct TTiffDecodeOptions {
    // Stop after the fields: no thumbnail is decoded.
    bool ParamsOnly = false;
    // Every offset counts from the stream position at entry, else from the start of the stream.
    bool BaseAtPosition = false;
    // Decode the JPEG thumbnail of an EXIF IFD1 into the image; of the directory only the codec
    // settings are read, not the metadata (the sub-directories, IPTC, XMP, fields and DPI), which
    // belongs to the image.
    bool ThumbnailMode = false;
    // These belong to the pixel decoder and are not used here.
    TAlphaMask* AlphaMask = nullptr;
    bool NoAlpha = false;
};
void DecodeTiffStream(TImageBitmap* image, TMemoryStream& stream, int& imageCount,
                      TImageParams& params, TProgressRecord& progress,
                      const TTiffDecodeOptions& options);

// UserComment (37510) of the EXIF directory into UserComment and UserCommentCode.
void ReadUserComment(const TTIFFDirectory& exif, TImageParams& params);

// The IPTC block of tag 33723 (the form without header) into the record's IPTC list.
void LoadTiffIptc(const TTIFFDirectory& dir, TImageParams& params);

// The XMP packet of tag 700 into XmpPacket.
void LoadTiffXmp(const TTIFFDirectory& dir, TImageParams& params);

}  // namespace kn
