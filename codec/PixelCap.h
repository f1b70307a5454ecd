#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// The largest picture the codecs decode, the same cap as the JPEG reader's (a 20000 x 10000
// panorama fits; its RGBA bitmap stays within what a TImageBitmap may hold). Anything bigger
// comes from a damaged or hostile file, and is refused from its declared size before any pixel
// is allocated.
inline constexpr int64_t kMaxImagePixels = 200'000'000;
static_assert(kMaxImagePixels * 4 <= TImageBitmap::kMaxBytes);

// Throws kn::Error naming `name` when a declared size is not positive, a side exceeds
// TImageBitmap::kMaxSide, or the pixel count exceeds kMaxImagePixels.
void CheckDeclaredSize(int64_t width, int64_t height, const std::string& name);

// Turns Qt's image allocation limit up from its default (256 MB, less than a large photo needs)
// to what the pixel cap allows. Safe to call any number of times.
void RaiseQtAllocationLimit();

}  // namespace kn
