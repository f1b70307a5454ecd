#pragma once

// What the image file dialog does with its choices when it closes with Save: the steps of each
// output format, through the codec layer.

#include <string>

#include "codec/ImageFormat.h"
#include "metadata/CodecSettings.h"
#include "metadata/ImageParams.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// The save half's choices as the write uses them.
struct TImageSaveChoice {
    TImageFormat Format = TImageFormat::Bmp;
    int JpegQuality = 96;
    bool JpegProgressive = false;
    int PngCompression = 8;
    // PNG and icons: exactly the pixels of PickedColor become fully transparent. GIF: PickedColor
    // is the file's transparent colour.
    bool Transparent = false;
    TRGB PickedColor;
    bool GifInterlaced = false;
};

// Writes `picture` to `path` (whose extension is the chosen format's) in that format with `record`,
// the record of the dialog's view of the image. For JPEG, `source` (the selected image's record,
// when given) is copied into `record` first, so its EXIF, GPS, IPTC and XMP data and segments come
// along; the quality, the progressive choice and an EXIF block are then the dialog's. `picture`
// itself is never changed, so a failed write can be tried again. Raises kn::Error; an existing file
// is then left as it was.
void WriteImageAs(const std::string& path, const TImageBitmap& picture,
                  const TImageSaveChoice& choice, TImageParams& record, const TImageParams* source);

}  // namespace kn
