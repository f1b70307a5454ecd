// Decodes arbitrary bytes through the wall, end to end, as the programs do: admitted here, sent
// to a decode helper (the one of this build), answered in memory mapped here. The first byte
// chooses the format and what is asked for. A crash of this process, an exception other than
// kn::Error, a picture larger than asked for, or an admission left held is a fault; a helper that
// fails is the wall doing its work.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "codec/PictureRequest.h"
#include "codec/WalledDecode.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"

namespace {

constexpr kn::TImageFormat kFormats[] = {
    kn::TImageFormat::Bmp,      kn::TImageFormat::Png,  kn::TImageFormat::Gif,
    kn::TImageFormat::Ico,      kn::TImageFormat::Tiff, kn::TImageFormat::Psd,
    kn::TImageFormat::Tga,      kn::TImageFormat::Pcx,  kn::TImageFormat::Jpeg,
    kn::TImageFormat::Jpeg2000, kn::TImageFormat::Wmf,  kn::TImageFormat::Emf};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("KN_DECODE_HELPER", KN_FUZZ_DECODE_HELPER, 0);
    // The helpers' leak check would trace them, which their wall forbids.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    kn::SetDecodeBudgetBytes(uint64_t{256} << 20);
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const kn::TImageFormat format = kFormats[(data[0] & 0x0F) % std::size(kFormats)];
    kn::TPictureRequest request;
    request.Upright = (data[0] & 0x10) != 0;
    if ((data[0] & 0x20) != 0) {
        request.All = true;
        request.MaxPictures = 16;
        request.Box = 64;
    }
    if ((data[0] & 0x40) != 0)
        request.Eighths = 1;
    if ((data[0] & 0x80) != 0)
        request.PreviewEighths = 8;
    try {
        const kn::TWalledDecode decoded =
            kn::DecodeBehindWall(kn::TWallSource::Memory(bytes), format, "fuzz", request);
        if (decoded.Pictures.empty() ||
            static_cast<int32_t>(decoded.Pictures.size()) > request.MaxPictures)
            std::abort();
        for (const kn::TWalledPicture& picture : decoded.Pictures) {
            if (picture.Image.isNull() ||
                (request.Box > 0 &&
                 (picture.Image.width() > request.Box || picture.Image.height() > request.Box)))
                std::abort();
            // Every row is there to read.
            const uchar* last = picture.Image.constScanLine(picture.Image.height() - 1);
            volatile uchar read = last[picture.Image.bytesPerLine() - 1];
            (void)read;
        }
    } catch (const kn::Error&) {
    }
    if (kn::AdmittedDecodeBytes() != 0)
        std::abort();
    return 0;
}
