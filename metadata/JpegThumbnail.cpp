#include "metadata/JpegReader.h"
#include "metadata/TiffThumbnail.h"

namespace kn {

bool DecodeThumbnailJpeg(std::span<const uint8_t> jpeg, TImageBitmap& image) {
    // A fresh record: the thumbnail's own settings and segments never reach the image's record,
    // and with metadata off a thumbnail inside EXIF cannot lead to another one.
    TImageParams params;
    TProgressRecord progress;
    TJpegReadOptions options;
    options.ReadMetadata = false;
    options.MaxPixels = int64_t{kMaxExifThumbnailSide} * kMaxExifThumbnailSide;
    const TJpegReadResult result = DecodeJpegStream(jpeg, &image, params, progress, options);
    if (progress.Aborting || result.Lines == 0) {
        image.Clear();
        return false;
    }
    return true;
}

}  // namespace kn
