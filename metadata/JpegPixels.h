#pragma once

// Conversions between libjpeg's sample lines and the bitmap's RGB lines.
//
// CMYK JPEG files that carry an Adobe segment store their samples inverted (255 means no ink),
// which is how Photoshop writes them and how our writer writes them too; files without it store
// plain ink amounts.

#include <cstdint>

namespace kn {

// One line of `width` CMYK pixels to RGB. `inverted`: 255 means no ink.
void CmykLineToRgb(const uint8_t* cmyk, uint8_t* rgb, int width, bool inverted);

// One line of RGB pixels to inverted CMYK (the form with an Adobe segment); the black is as
// large as it can be, so gray pixels use black ink only.
void RgbLineToInvertedCmyk(const uint8_t* rgb, uint8_t* cmyk, int width);

// One line of gray samples to RGB.
void GrayLineToRgb(const uint8_t* gray, uint8_t* rgb, int width);

}  // namespace kn
