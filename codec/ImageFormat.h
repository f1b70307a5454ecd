#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kn {

// The image formats of the codec layer. The value is the file type code that a load stores in
// the parameter record's FileType (3 is JPEG, as the metadata engine expects).
enum class TImageFormat : int32_t {
    Unknown = 0,
    Bmp = 1,
    Png = 2,
    Jpeg = 3,
    Gif = 4,
    Ico = 5,
    Tiff = 6,
    Psd = 7,
    Pcx = 8,
    Tga = 9,
    Jpeg2000 = 10,
    Wmf = 11,
    Emf = 12,
};

// The format of a file name, by its extension (the text from the last point of the file-name
// part on, compared without regard to case); Unknown for any other extension. The content is
// never looked at: sniffing mistakes TGA files for icons.
TImageFormat ImageFormatOfPath(std::string_view path);

// The format of an extension given with its point (".jpg"); Unknown when it is none of ours.
TImageFormat ImageFormatOfExtension(std::string_view extension);

// Whether the codec layer writes the format (BMP, JPEG, PNG, GIF, TGA, TIFF, PCX and ICO).
bool IsWritableFormat(TImageFormat format);

// A short name for messages ("PNG", "JPEG 2000", ...).
std::string FormatName(TImageFormat format);

}  // namespace kn
