#include "dialogs/ImageSaveSteps.h"

#include "codec/ImageCodec.h"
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
    // Every format's record says upright (TIFF writes tag 274 from it).
    if (choice.Format != TImageFormat::Jpeg && record.Orientation > 1)
        record.SetOrientation(1);
    switch (choice.Format) {
        case TImageFormat::Jpeg:
            if (source)
                record.CopyAllFrom(*source);
            // The picture comes upright: the tag must not turn it again.
            if (record.Orientation > 1)
                record.SetOrientation(1);
            record.JpegQuality = choice.JpegQuality;
            record.JpegProgressive = choice.JpegProgressive;
            record.HasExif = true;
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
