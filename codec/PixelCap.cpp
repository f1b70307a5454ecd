#include "codec/PixelCap.h"

#include <QImageReader>

#include "platform/base/Error.h"

namespace kn {

void CheckDeclaredSize(int64_t width, int64_t height, const std::string& name) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) {
        throw Error("Cannot load \"" + name + "\": the picture has no pixels (" + size + ")");
    }
    if (width > TImageBitmap::kMaxSide || height > TImageBitmap::kMaxSide ||
        width * height > kMaxImagePixels) {
        throw Error("Cannot load \"" + name + "\": the picture is too large (" + size +
                    " pixels; at most " + std::to_string(kMaxImagePixels) + " pixels are loaded)");
    }
}

void RaiseQtAllocationLimit() {
    // Qt may hold a picture as 64-bit pixels (16-bit PNG and TIFF) before we convert it, so the
    // limit leaves room for eight bytes per pixel of the largest picture we accept.
    constexpr int kLimitMegabytes = static_cast<int>(kMaxImagePixels * 8 / (1024 * 1024));
    if (QImageReader::allocationLimit() < kLimitMegabytes) {
        QImageReader::setAllocationLimit(kLimitMegabytes);
    }
}

}  // namespace kn
