#pragma once

// What the decode helper's libraries load on first use (Qt's image format plugins, ImageMagick's
// readers and its configuration, libemf2svg, the fonts a metafile's text is drawn in), loaded
// before the wall closes: behind it no file can be opened any more.

#include <cstdint>

namespace kn {

// Loads them, and sets Qt's and ImageMagick's own memory limits to budgetBytes.
void WarmLibraries(uint64_t budgetBytes);

}  // namespace kn
