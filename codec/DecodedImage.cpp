/*
 * Turns an RGBA bitmap whose every alpha byte is 255 into RGB24; any other bitmap stays as it is.
 */
#include "codec/DecodedImage.h"

namespace kn {

void DropOpaqueAlpha(TImageBitmap& bitmap) {
    if (!bitmap.HasAlpha()) {
        return;
    }
    const uint8_t* p = bitmap.Data();
    for (size_t i = 3; i < bitmap.SizeBytes(); i += 4) {
        if (p[i] != 255) {
            return;
        }
    }
    ConvertPixelFormat(bitmap, TPixelFormat::Rgb24);
}

}  // namespace kn
