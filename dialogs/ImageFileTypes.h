#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <string_view>

namespace kn {

// The 17 extensions the image file dialog lists, in the order the listing compares them, each
// with the index of its row icon in the dialog's image list.
struct TImageFileType {
    std::string_view Extension;
    int Icon;
};
extern const std::array<TImageFileType, 17> kImageFileTypes;

// The row icon of a file name by its extension (any case); -1 when the extension is none of the
// 17.
int ImageIconIndex(const QString& name);

// The 21 file-name templates, and the eight output formats with the extension each writes.
extern const std::array<const char*, 21> kNameTemplates;
struct TSaveFormat {
    const char* Item;
    const char* Extension;
};
extern const std::array<TSaveFormat, 8> kSaveFormats;

}  // namespace kn
