// Decodes arbitrary bytes through the codec table, as adding an image file does, with the decode
// budget at 512 MB: the first byte chooses the format and whether one picture, every picture or a
// thumbnail is asked for. A crash, an exception other than kn::Error, or a decode that hands out
// more pixels than the budget allows is a fault.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "codec/ImageCodec.h"
#include "codec/Thumbnail.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"

namespace {

constexpr kn::TImageFormat kFormats[] = {
    kn::TImageFormat::Bmp,  kn::TImageFormat::Png,     kn::TImageFormat::Gif, kn::TImageFormat::Ico,
    kn::TImageFormat::Tiff, kn::TImageFormat::Psd,     kn::TImageFormat::Tga, kn::TImageFormat::Pcx,
    kn::TImageFormat::Jpeg, kn::TImageFormat::Jpeg2000};

void CheckWithinBudget(const kn::TImageBitmap& bitmap) {
    if (bitmap.SizeBytes() > kn::DecodeBudgetBytes())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    kn::SetDecodeBudgetBytes(uint64_t{512} << 20);
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const kn::TImageFormat format = kFormats[(data[0] & 0x0F) % std::size(kFormats)];
    try {
        kn::TImageParams params;
        switch (data[0] >> 4 & 3) {
            case 0:
                CheckWithinBudget(kn::LoadImageBytes(bytes, format, "fuzz", params));
                break;
            case 1:
                for (const kn::TLoadedImage& picture :
                     kn::LoadAllImagesBytes(bytes, format, "fuzz"))
                    CheckWithinBudget(picture.Bitmap);
                break;
            default:
                CheckWithinBudget(kn::LoadThumbnailBytes(bytes, format, "fuzz", 120, params));
                break;
        }
    } catch (const kn::Error&) {
    }
    if (kn::AdmittedDecodeBytes() != 0)
        std::abort();
    return 0;
}
