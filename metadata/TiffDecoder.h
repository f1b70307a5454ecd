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
// With `baseAtPosition` every offset counts from the stream position at entry, else from the
// start of the stream. `progress.Aborting` is set when the stream is refused: a bad byte-order
// mark, BitsPerSample values that differ, and, after the fields are filled, an image without
// size outside thumbnail mode or, in thumbnail mode, a thumbnail over 400 pixels or one that
// cannot be decoded.
//
// Pixels: TIFF image pixels are the image platform's (Qt's TIFF reader), so outside thumbnail
// mode no pixels are decoded here. Thumbnail mode decodes the JPEG thumbnail of an EXIF IFD1
// into `image`; of the directory it reads only the codec settings, not the metadata (the
// sub-directories, IPTC, XMP, fields and DPI), which belongs to the image. `alphaMask` and
// `noAlpha` belong to the pixel decoder and are not used here.
void DecodeTiffStream(TImageBitmap* image, TMemoryStream& stream, int& imageCount,
                      TImageParams& params, TProgressRecord& progress, bool paramsOnly,
                      TAlphaMask* alphaMask, bool baseAtPosition, bool noAlpha, bool thumbnailMode);

// UserComment (37510) of the EXIF directory into UserComment and UserCommentCode.
void ReadUserComment(const TTIFFDirectory& exif, TImageParams& params);

// The IPTC block of tag 33723 (the form without header) into the record's IPTC list.
void LoadTiffIptc(const TTIFFDirectory& dir, TImageParams& params);

// The XMP packet of tag 700 into XmpPacket.
void LoadTiffXmp(const TTIFFDirectory& dir, TImageParams& params);

}  // namespace kn
