#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// The largest picture the codecs decode: as many pixels as fit an RGBA bitmap of the largest
// size a TImageBitmap may have (16384 x 16384 and the like). Anything bigger comes from a damaged
// or hostile file, and is refused from its declared size before any pixel is allocated.
inline constexpr int64_t kMaxImagePixels = TImageBitmap::kMaxBytes / 4;

// Throws kn::Error naming `name` when a declared size is not positive, a side exceeds
// TImageBitmap::kMaxSide, or the pixel count exceeds kMaxImagePixels.
void CheckDeclaredSize(int64_t width, int64_t height, const std::string& name);

// Turns Qt's image allocation limit up from its default (256 MB, less than a large photo needs)
// to what the pixel cap allows. Safe to call any number of times.
void RaiseQtAllocationLimit();

}  // namespace kn
