#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kn {

// What the main window does with one file dropped on it.
enum class DroppedFileKind {
    Notebook,  // a ".kvb" file: the notebook is opened instead of adding anything
    Image,     // an image file the drop adds
    Skipped,   // any other file (or a path without a name): ignored without a message
};

// The 17 extensions of image files a drop adds, lower-case, in the order they are compared. The
// image file dialog lists ".ico" instead of ".dib", so each set reaches one format the other
// does not.
extern const std::array<std::string_view, 17> kDroppedImageExtensions;

// The lower-cased extension of a path's last element, from its last point on; empty when it
// has none.
std::string LowerExtension(std::string_view path);

DroppedFileKind ClassifyDroppedFile(std::string_view path);

}  // namespace kn
