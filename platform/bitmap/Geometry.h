#pragma once

// Quarter turns, half turns and mirrors of a bitmap, in place. They move whole pixels, so
// every pixel keeps its colour and alpha exactly.

#include "platform/bitmap/ImageBitmap.h"

namespace kn {

void RotateLeft(TImageBitmap& bitmap);        // a quarter turn counter-clockwise
void RotateRight(TImageBitmap& bitmap);       // a quarter turn clockwise
void Rotate180(TImageBitmap& bitmap);         // a half turn
void MirrorHorizontal(TImageBitmap& bitmap);  // left and right swap
void MirrorVertical(TImageBitmap& bitmap);    // top and bottom swap
void Transpose(TImageBitmap& bitmap);         // mirror across the top-left to bottom-right diagonal
void Transverse(TImageBitmap& bitmap);        // mirror across the top-right to bottom-left diagonal

// Turns a picture stored with the EXIF Orientation value upright: 2 mirror left-right, 3 half
// turn, 4 mirror top-bottom, 5 transpose, 6 quarter turn clockwise, 7 transverse, 8 quarter turn
// counter-clockwise; 1 and every other value leave it as it is.
void ApplyExifOrientation(TImageBitmap& bitmap, int orientation);

// The other way round: an upright picture back as a file with that Orientation stores it (6 and 8
// swap; the mirrors, the half turn and the diagonal mirrors undo themselves).
void UndoExifOrientation(TImageBitmap& bitmap, int orientation);

// Whether turning a picture upright by that Orientation swaps its width and height (5 to 8).
bool OrientationSwapsSides(int orientation);

}  // namespace kn
