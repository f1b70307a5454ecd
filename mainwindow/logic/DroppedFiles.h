#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kn {

// What the main window does with one file dropped on it.
enum class DroppedFileKind {
    Notebook,  // a ".kvb" file: the notebook is opened instead of adding anything
    Image,     // an image file the drop adds
    Skipped,   // any other file (or a path without a name): ignored without a message
};

// The lower-cased extension of a path's last element, from its last point on; empty when it
// has none.
std::string LowerExtension(std::string_view path);

// `imageExtensions`: those of the image files a drop adds, lower-case with their point (the
// codec's format table has them).
DroppedFileKind ClassifyDroppedFile(std::string_view path,
                                    std::span<const std::string_view> imageExtensions);

}  // namespace kn
