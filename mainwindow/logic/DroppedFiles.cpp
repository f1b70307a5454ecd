/*
 * Decides what a dropped file is from its path's extension, taken from the last element and
 * lower-cased so ".JPG" matches ".jpg". ".kvb" means a notebook, an extension in the image list
 * means an image, and anything else is skipped.
 */
#include "mainwindow/logic/DroppedFiles.h"

#include <algorithm>
#include <cctype>

namespace kn {

std::string LowerExtension(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    // Only '/' separates elements, so for "a.b/c" the name is "c" and the extension is empty.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(name.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

DroppedFileKind ClassifyDroppedFile(std::string_view path,
                                    std::span<const std::string_view> imageExtensions) {
    const std::string extension = LowerExtension(path);
    if (extension == ".kvb")
        return DroppedFileKind::Notebook;
    const bool image = std::find(imageExtensions.begin(), imageExtensions.end(), extension) !=
                       imageExtensions.end();
    return image && !path.empty() ? DroppedFileKind::Image : DroppedFileKind::Skipped;
}

}  // namespace kn
