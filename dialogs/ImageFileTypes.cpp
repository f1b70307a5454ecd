/*
 * Maps a file name to its row icon in an image file dialog through the codec's extension and
 * format tables, and holds that dialog's file-name templates.
 */
#include "dialogs/ImageFileTypes.h"

#include "dialogs/FileListing.h"

namespace kn {

int ImageIconIndex(const QString& name, TImageFileList dialog) {
    const TImageExtensionRow* row = ImageExtensionRowOf(LowerExtension(name).toStdString());
    // An unknown extension, or one whose Lists bits share none with `dialog`, gives -1.
    if (row == nullptr || (row->Lists & dialog) == 0)
        return -1;
    return ImageFormatRowOf(row->Format)->Icon;
}

const std::array<const char*, 21> kNameTemplates = {
    "Image",     "Photo",      "Picture", "Animals",          "Architecture", "Art",
    "Favorites", "Health",     "Hobby",   "Leisure",          "Incidents",    "Landscapes",
    "Machinery", "Modern art", "People",  "Photo technology", "Plants",       "Science",
    "Sport",     "Transport",  "Travel",
};

}  // namespace kn
