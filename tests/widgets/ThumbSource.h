#pragma once

#include "widgets/ThumbList.h"

namespace kn {

// The images the view tests show.
using ThumbSource = TThumbList;

}  // namespace kn
