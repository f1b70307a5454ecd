// Decodes arbitrary bytes in this process as the decode helper does behind its wall, after the
// admission every decode passes, with the decode budget at 512 MB: the first byte chooses the
// format and whether one picture, every picture or a thumbnail with a preview is asked for. A
// crash, an exception other than kn::Error, or a decode that hands out more pixels than the
// budget allows is a fault.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "codec/DecodeAdmission.h"
#include "codec/LocalDecode.h"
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
    kn::TPictureRequest request;
    switch (data[0] >> 4 & 3) {
        case 0:
            break;
        case 1:
            request.All = true;
            break;
        default:
            request.All = format != kn::TImageFormat::Jpeg;
            request.Box = 120;
            request.Eighths = 1 + (data[0] >> 6);
            request.PreviewEighths = 8;
            request.Upright = true;
            break;
    }
    try {
        const kn::TAdmittedDecode admitted(bytes, format, "fuzz", request);
        const kn::TLocalPictures pictures =
            kn::DecodeHere(bytes, format, "fuzz", request, admitted.Seconds());
        for (const kn::TDecodedImage& picture : pictures.Images)
            CheckWithinBudget(picture.Bitmap);
        if (pictures.Preview)
            CheckWithinBudget(pictures.Preview->Bitmap);
        if (static_cast<int32_t>(pictures.Images.size()) > request.MaxPictures)
            std::abort();
    } catch (const kn::Error&) {
    }
    if (kn::AdmittedDecodeBytes() != 0)
        std::abort();
    return 0;
}
