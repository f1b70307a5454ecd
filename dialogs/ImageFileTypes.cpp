#include "dialogs/ImageFileTypes.h"

#include "dialogs/FileListing.h"

namespace kn {

const std::array<TImageFileType, 17> kImageFileTypes = {{
    {".bmp", 2},
    {".jpg", 3},
    {".jpeg", 3},
    {".jpe", 3},
    {".jif", 3},
    {".jp2", 3},
    {".j2k", 3},
    {".jpc", 3},
    {".j2c", 3},
    {".png", 4},
    {".gif", 5},
    {".ico", 6},
    {".psd", 8},
    {".tga", 9},
    {".pcx", 11},
    {".emf", 7},
    {".wmf", 7},
}};

int ImageIconIndex(const QString& name) {
    const QString extension = LowerExtension(name);
    for (const TImageFileType& type : kImageFileTypes) {
        if (extension ==
            QLatin1String(type.Extension.data(), static_cast<qsizetype>(type.Extension.size())))
            return type.Icon;
    }
    return -1;
}

const std::array<const char*, 21> kNameTemplates = {
    "Image",     "Photo",      "Picture", "Animals",          "Architecture", "Art",
    "Favorites", "Health",     "Hobby",   "Leisure",          "Incidents",    "Landscapes",
    "Machinery", "Modern art", "People",  "Photo technology", "Plants",       "Science",
    "Sport",     "Transport",  "Travel",
};

const std::array<TSaveFormat, 8> kSaveFormats = {{
    {"Windows Bitmap (*.bmp)", ".bmp"},
    {"JPEG Image (*.jpg)", ".jpg"},
    {"PNG Image (*.png)", ".png"},
    {"GIF Image (*.gif)", ".gif"},
    {"TARGA Image (*.tga)", ".tga"},
    {"TIFF Image (*.tif)", ".tif"},
    {"Paint Brush Image (*.pcx)", ".pcx"},
    {"Windows Icon (*.ico)", ".ico"},
}};

}  // namespace kn
