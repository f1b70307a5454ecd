#include "dialogs/ImageSaveSteps.h"

#include "codec/ImageCodec.h"
#include "metadata/ExifBlock.h"
#include "platform/bitmap/TransparentColors.h"

namespace kn {
namespace {

TImageBitmap WithTransparentColor(const TImageBitmap& picture, TRGB color) {
    TImageBitmap copy = picture.Clone();
    const TRgb rgb{color.r, color.g, color.b};
    SetTransparentColors(copy, rgb, rgb, 0);
    return copy;
}

}  // namespace

void WriteImageAs(const std::string& path, const TImageBitmap& picture,
                  const TImageSaveChoice& choice, TImageParams& record,
                  const TImageParams* source) {
    if (choice.Format == TImageFormat::Jpeg && source)
        record.CopyAllFrom(*source);
    // The picture comes upright: every format's record says so (TIFF writes tag 274 from it), and
    // the EXIF thumbnail shows it so.
    DescribeTurnedUpright(record);
    switch (choice.Format) {
        case TImageFormat::Jpeg:
            record.JpegQuality = choice.JpegQuality;
            record.JpegProgressive = choice.JpegProgressive;
            // Always with EXIF; one made for a picture without it has every tag EXIF requires.
            if (!record.HasExif)
                GiveNewExif(record, picture.Width(), picture.Height());
            break;
        case TImageFormat::Png:
            record.PngCompression = choice.PngCompression;
            if (choice.Transparent) {
                SaveImageFile(path, WithTransparentColor(picture, choice.PickedColor), record);
                return;
            }
            break;
        case TImageFormat::Gif:
            record.GifTransparent = choice.Transparent;
            if (choice.Transparent)
                record.GifTransparentColor = choice.PickedColor;
            record.GifInterlaced = choice.GifInterlaced;
            break;
        case TImageFormat::Ico:
            if (choice.Transparent) {
                SaveImageFile(path, WithTransparentColor(picture, choice.PickedColor), record);
                return;
            }
            break;
        default:
            break;
    }
    SaveImageFile(path, picture, record);
}

}  // namespace kn
