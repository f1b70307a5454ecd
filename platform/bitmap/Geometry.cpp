#include "platform/bitmap/Geometry.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kn {

namespace {

// Where the pixel of output (x, y) comes from, for the operations that swap width and height.
// Each maps x to a source row and y to a source column, reversed or not.
struct TQuarterMap {
    bool reverseSourceX;  // source x = W - 1 - y instead of y
    bool reverseSourceY;  // source y = H - 1 - x instead of x
};

// Builds the turned picture block by block, so that the column walks through the source stay
// within the cache for large pictures.
void TurnQuarter(TImageBitmap& bitmap, TQuarterMap map) {
    const int srcW = bitmap.Width();
    const int srcH = bitmap.Height();
    const int channels = bitmap.Channels();
    TImageBitmap turned(srcH, srcW, bitmap.Format());
    constexpr int kBlock = 64;
    for (int y0 = 0; y0 < srcW; y0 += kBlock) {
        const int y1 = std::min(y0 + kBlock, srcW);
        for (int x0 = 0; x0 < srcH; x0 += kBlock) {
            const int x1 = std::min(x0 + kBlock, srcH);
            for (int y = y0; y < y1; ++y) {
                const int sx = map.reverseSourceX ? srcW - 1 - y : y;
                std::uint8_t* out = turned.Row(y) + std::size_t(x0) * channels;
                for (int x = x0; x < x1; ++x, out += channels) {
                    const int sy = map.reverseSourceY ? srcH - 1 - x : x;
                    std::memcpy(out, bitmap.Row(sy) + std::size_t(sx) * channels, channels);
                }
            }
        }
    }
    bitmap = std::move(turned);
}

void ReverseRow(std::uint8_t* row, int width, int channels) {
    if (width < 2) {
        return;
    }
    std::uint8_t* left = row;
    std::uint8_t* right = row + std::size_t(width - 1) * channels;
    std::uint8_t swap[4];
    for (; left < right; left += channels, right -= channels) {
        std::memcpy(swap, left, channels);
        std::memcpy(left, right, channels);
        std::memcpy(right, swap, channels);
    }
}

}  // namespace

void RotateLeft(TImageBitmap& bitmap) {
    TurnQuarter(bitmap, {true, false});
}

void RotateRight(TImageBitmap& bitmap) {
    TurnQuarter(bitmap, {false, true});
}

void Transpose(TImageBitmap& bitmap) {
    TurnQuarter(bitmap, {false, false});
}

void Transverse(TImageBitmap& bitmap) {
    TurnQuarter(bitmap, {true, true});
}

void MirrorHorizontal(TImageBitmap& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        ReverseRow(bitmap.Row(y), bitmap.Width(), bitmap.Channels());
    }
}

void MirrorVertical(TImageBitmap& bitmap) {
    const std::size_t rowBytes = bitmap.RowBytes();
    for (int top = 0, bottom = bitmap.Height() - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(bitmap.Row(top), bitmap.Row(top) + rowBytes, bitmap.Row(bottom));
    }
}

void Rotate180(TImageBitmap& bitmap) {
    MirrorVertical(bitmap);
    MirrorHorizontal(bitmap);
}

void ApplyExifOrientation(TImageBitmap& bitmap, int orientation) {
    switch (orientation) {
        case 2:
            MirrorHorizontal(bitmap);
            break;
        case 3:
            Rotate180(bitmap);
            break;
        case 4:
            MirrorVertical(bitmap);
            break;
        case 5:
            Transpose(bitmap);
            break;
        case 6:
            RotateRight(bitmap);
            break;
        case 7:
            Transverse(bitmap);
            break;
        case 8:
            RotateLeft(bitmap);
            break;
        default:
            break;
    }
}

void UndoExifOrientation(TImageBitmap& bitmap, int orientation) {
    ApplyExifOrientation(bitmap, orientation == 6 ? 8 : orientation == 8 ? 6 : orientation);
}

bool OrientationSwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

}  // namespace kn
