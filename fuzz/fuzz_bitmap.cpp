// Resampling, turning and masking of pictures of arbitrary small sizes, as a damaged or unusual
// image file can hand them over: nothing may read or write outside a buffer, the result has the
// size asked for, a flat picture stays flat and every turn is undone by its inverse.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/base/Error.h"
#include "platform/bitmap/AlphaMask.h"
#include "platform/bitmap/Geometry.h"
#include "platform/bitmap/ImageBitmap.h"
#include "platform/bitmap/Resample.h"

namespace {

constexpr kn::TResampleFilter kFilters[] = {kn::rfNone, kn::rfTriangle, kn::rfLanczos3,
                                            kn::rfFastLinear};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

int Undo(int orientation) {
    return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) {
        return 0;
    }
    const int width = 1 + data[0] % 48;
    const int height = 1 + data[1] % 48;
    // Requests from -2 to 93: -1 keeps the aspect ratio, -2 is refused, 0 gives nothing.
    const int requestW = int(data[2] % 96) - 2;
    const int requestH = int(data[3] % 96) - 2;
    const kn::TResampleFilter filter = kFilters[data[4] % 4];
    const bool alpha = data[4] & 4;
    const bool flat = data[4] & 8;
    const int orientation = data[5] % 9;
    data += 6;
    size -= 6;

    kn::TImageBitmap picture(width, height,
                             alpha ? kn::TPixelFormat::Rgba32 : kn::TPixelFormat::Rgb24);
    for (std::size_t i = 0; i < picture.SizeBytes(); ++i) {
        const std::size_t channel = i % std::size_t(picture.Channels());
        picture.Data()[i] = size == 0 ? 0 : data[(flat ? channel : i) % size];
    }

    const bool valid = requestW >= -1 && requestH >= -1 && !(requestW == -1 && requestH == -1);
    try {
        const kn::TImageBitmap result = kn::Resample(picture, requestW, requestH, filter);
        Check(valid);
        const kn::TBitmapSize expected = kn::ResampledSize(width, height, requestW, requestH);
        Check(result.Width() == expected.width && result.Height() == expected.height);
        Check(result.Format() == picture.Format());
        if (flat && !result.Empty()) {
            const kn::TRgba colour = picture.PixelAt(0, 0);
            for (int y = 0; y < result.Height(); ++y) {
                for (int x = 0; x < result.Width(); ++x) {
                    Check(result.PixelAt(x, y) == colour);
                }
            }
        }
    } catch (const kn::Error&) {
        Check(!valid);
    }

    kn::TImageBitmap turned = picture.Clone();
    kn::ApplyExifOrientation(turned, orientation);
    kn::ApplyExifOrientation(turned, Undo(orientation));
    Check(turned == picture);

    const kn::TAlphaMask mask = kn::MakeAlphaMask(picture);
    kn::ApplyAlphaMask(turned, mask);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Check((turned.PixelAt(x, y).a == 255) == (picture.PixelAt(x, y).a >= 128));
        }
    }
    return 0;
}
