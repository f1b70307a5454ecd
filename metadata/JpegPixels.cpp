/*
 * Converts single pixel lines between libjpeg's gray or CMYK samples and 3-byte RGB, stepping each
 * pointer by its pixel's sample count.
 */
#include "metadata/JpegPixels.h"

#include <algorithm>

namespace kn {

namespace {

uint8_t Scale(int a, int b) {
    // a * b / 255, rounded.
    const int t = a * b + 128;
    // Adding t / 256 and then shifting by 8 divides by 255: a = b = 255 gives t = 65153, and
    // (65153 + 254) >> 8 = 255.
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace

void CmykLineToRgb(const uint8_t* cmyk, uint8_t* rgb, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        // XOR with 255 turns plain ink amounts into 255 - ink, the inverted form that Scale
        // multiplies.
        const int flip = inverted ? 0 : 255;
        const int k = cmyk[3] ^ flip;
        rgb[0] = Scale(cmyk[0] ^ flip, k);
        rgb[1] = Scale(cmyk[1] ^ flip, k);
        rgb[2] = Scale(cmyk[2] ^ flip, k);
    }
}

void RgbLineToInvertedCmyk(const uint8_t* rgb, uint8_t* cmyk, int width) {
    for (int x = 0; x < width; ++x, rgb += 3, cmyk += 4) {
        // Inverted: K' = 255 - K = the brightest channel, C' = R / K' (and so on).
        const int kInv = std::max({rgb[0], rgb[1], rgb[2]});
        for (int c = 0; c < 3; ++c) {
            // RGB (100, 50, 0) gives kInv 100 and C', M', Y' of 255, 128, 0; pure black gives
            // 255s, meaning no colour ink.
            cmyk[c] = kInv == 0 ? 255 : static_cast<uint8_t>((rgb[c] * 255 + kInv / 2) / kInv);
        }
        cmyk[3] = static_cast<uint8_t>(kInv);
    }
}

void GrayLineToRgb(const uint8_t* gray, uint8_t* rgb, int width) {
    for (int x = 0; x < width; ++x, rgb += 3) {
        rgb[0] = rgb[1] = rgb[2] = gray[x];
    }
}

}  // namespace kn
