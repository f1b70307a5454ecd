#pragma once

#include <QString>
#include <array>

#include "codec/ImageFormat.h"

namespace kn {

// The row icon of a file name in an image file dialog, by its extension (any case): the icon of
// its format when the dialog's list takes the extension (the codec's format table says which),
// else -1.
int ImageIconIndex(const QString& name, TImageFileList dialog = kImageDialogList);

// The 21 file-name templates of the image file dialog.
extern const std::array<const char*, 21> kNameTemplates;

}  // namespace kn
