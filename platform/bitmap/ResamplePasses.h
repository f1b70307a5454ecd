#pragma once

// The two separable passes of resampling (internal to the bitmap library). Both read a
// tightly packed 8-bit picture and write one whose rows (vertical pass) or columns (horizontal
// pass) are the table's output samples.

#include "platform/bitmap/ImageBitmap.h"
#include "platform/bitmap/ResampleWeights.h"

namespace kn::resample {

// `output` must already have the input's width and format and the table's output height.
void VerticalPass(const TImageBitmap& input, const TWeightTable& rows, TImageBitmap& output);

// `output` must already have the input's height and format and the table's output width.
void HorizontalPass(const TImageBitmap& input, const TWeightTable& columns, TImageBitmap& output);

// Averages blocks of `factorX` x `factorY` input pixels into one output pixel; the blocks of the
// last column and row hold what is left of the input. `output` must already have the size
// ceil(width / factorX) x ceil(height / factorY) and the input's format. Factors up to
// kMaxShrinkFactor keep every sum within 16 bits per column and 32 bits per block.
constexpr int kMaxShrinkFactor = 256;
void BoxShrink(const TImageBitmap& input, int factorX, int factorY, TImageBitmap& output);

}  // namespace kn::resample
