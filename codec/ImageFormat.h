#pragma once

// The one table of the image formats the programs know: by extension which format a file is
// (the codec is chosen by it, never by the content: sniffing mistakes TGA files for icons),
// which codec reads and writes each format, its name in messages, the row icon of its files in
// the image file dialog, which lists take its files, and how a save offers it. No Qt here: the
// main window's Qt-free logic gets its lists through its callers.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Who reads or writes a format.
enum class TImageCodecKind : uint8_t {
    None,
    Jpeg,    // the metadata engine with libjpeg
    Qt,      // Qt's image I/O
    Magick,  // Magick++
    Emf,     // libemf2svg and QtSvg
    Tiff,    // the engine's directory writer around our own pixel strips
};

// The option panel that the image file dialog shows for an output format.
enum class TSaveOptions : uint8_t { None, Jpeg, Png, Gif, Icon };

struct TImageFormatRow {
    TImageFormat Format;
    const char* Name;  // in messages
    TImageCodecKind Reader;
    TImageCodecKind Writer;  // None: the format is only read
    int Icon;                // the row icon of its files in the image file dialog's list
    const char* SaveItem;    // its item in the dialog's list of output formats
    const char* SaveExtension;
    TSaveOptions Options;
    uint8_t OfferedBy;  // the image file dialogs (TImageFileList flags) that offer it for saving
};

// The formats; those written come first, in the order of the dialog's list of output formats.
extern const std::array<TImageFormatRow, 12> kImageFormats;

// The lists that take a file by its extension. The two image file dialogs also offer output
// formats by the same flags.
enum TImageFileList : uint8_t {
    kImageDialogList = 1,   // the editor's image file dialog lists it
    kDropList = 2,          // a drop on the main window adds it
    kViewerDialogList = 4,  // the viewer's image file dialog lists it
};

struct TImageExtensionRow {
    std::string_view Extension;  // lower-case, with its point
    TImageFormat Format;
    uint8_t Lists;  // TImageFileList flags
};

// Every extension of the formats. ".dib" is a bitmap file with its header, so it goes through
// the BMP codec; the editor's dialog lists ".ico" and not ".dib", so it and the drop list each
// reach one format the other does not; the viewer's dialog lists neither; ".jfif" is read but in
// no list. Both dialogs list ".tif" and ".tiff", which they write: a file a save could replace is
// always in view.
extern const std::array<TImageExtensionRow, 21> kImageExtensions;

// The extensions a list takes, in the table's order.
const std::vector<std::string_view>& ImageExtensionsOf(TImageFileList list);

// The output formats that an image file dialog offers, in the order of its list: the editor's
// eight, or the viewer's seven (no icon).
const std::vector<const TImageFormatRow*>& SaveFormats(TImageFileList dialog = kImageDialogList);

// The row of a format; null for Unknown.
const TImageFormatRow* ImageFormatRowOf(TImageFormat format);

// The format of a file name, by its extension (the text from the last point of the file-name
// part on, compared without regard to case); Unknown for any other extension.
TImageFormat ImageFormatOfPath(std::string_view path);

// The format of an extension given with its point (".jpg"); Unknown when it is none of ours.
TImageFormat ImageFormatOfExtension(std::string_view extension);

// The row of an extension given with its point, compared without regard to case; null when it
// is none of ours.
const TImageExtensionRow* ImageExtensionRowOf(std::string_view extension);

// Whether the codec layer writes the format (BMP, JPEG, PNG, GIF, TGA, TIFF, PCX and ICO).
bool IsWritableFormat(TImageFormat format);

// Whether our writer of the format keeps an alpha channel (PNG, icons, TIFF, TGA). A picture
// with alpha saved in any other format is laid over white first.
bool FormatHoldsAlpha(TImageFormat format);

// A short name for messages ("PNG", "JPEG 2000", ...).
// What a load says when a decoder library cannot read a file: the library's own words are for
// the log, not for the user.
std::string UnreadableReason(TImageFormat format);
std::string FormatName(TImageFormat format);

}  // namespace kn
