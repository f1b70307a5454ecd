#include <algorithm>
#include <cstdint>
#include <memory>

#include "metadata/ImageParams.h"
#include "platform/bitmap/ImageBitmap.h"
#include "platform/bitmap/Resample.h"

namespace kn {

namespace {
constexpr int kExifThumbnailWidth = 160;
}

void TImageParams::MakeExifThumbnail() {
    if (ExifThumbnail == nullptr)
        ExifThumbnail = std::make_unique<TImageBitmap>();
    const TImageBitmap* image = owner_ != nullptr ? owner_->CurrentImage() : nullptr;
    if (image == nullptr || image->Empty())
        return;
    // A very tall, narrow image would ask for a thumbnail taller than any bitmap may be.
    const int64_t height = int64_t{kExifThumbnailWidth} * image->Height() / image->Width();
    const int thumbnailHeight =
        static_cast<int>(std::clamp<int64_t>(height, 1, TImageBitmap::kMaxSide));
    *ExifThumbnail = Resample(*image, kExifThumbnailWidth, thumbnailHeight, rfTriangle);
}

}  // namespace kn
