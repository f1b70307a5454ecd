/*
 * Holds the format and extension tables and answers lookups on them by linear scans in table
 * order. Extensions match by lower-casing the input against the lower-case entries, and a path's
 * extension is taken from the part after its last '/'. The dialog, drop and save-format lists are
 * built from the tables' flag bytes once, on first use, into function-local statics whose
 * references callers may keep.
 */
#include "codec/ImageFormat.h"

#include <algorithm>
#include <cctype>

namespace kn {

namespace {

constexpr TImageCodecKind kNone = TImageCodecKind::None;
constexpr TImageCodecKind kJpeg = TImageCodecKind::Jpeg;
constexpr TImageCodecKind kQt = TImageCodecKind::Qt;
constexpr TImageCodecKind kMagick = TImageCodecKind::Magick;
constexpr TImageCodecKind kEmf = TImageCodecKind::Emf;
constexpr TImageCodecKind kTiff = TImageCodecKind::Tiff;
// kDialogs is 1|4 = 5, and kEvery adds the drop bit for 7.
constexpr uint8_t kDialogs = kImageDialogList | kViewerDialogList;
constexpr uint8_t kEvery = kDialogs | kDropList;

// Each char goes through unsigned char because std::tolower is undefined for negative values other
// than EOF.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

// Fields run format, name, reader, writer, row icon, save item, save extension, option panel and
// offering dialogs. SaveFormats keeps this order, so the written rows must stay first. Read-only
// rows leave the save item and extension null and OfferedBy 0.
const std::array<TImageFormatRow, 12> kImageFormats = {{
    {TImageFormat::Bmp, "BMP", kQt, kQt, 2, "Windows Bitmap (*.bmp)", ".bmp", TSaveOptions::None,
     kDialogs},
    {TImageFormat::Jpeg, "JPEG", kJpeg, kJpeg, 3, "JPEG Image (*.jpg)", ".jpg", TSaveOptions::Jpeg,
     kDialogs},
    {TImageFormat::Png, "PNG", kQt, kQt, 4, "PNG Image (*.png)", ".png", TSaveOptions::Png,
     kDialogs},
    {TImageFormat::Gif, "GIF", kQt, kMagick, 5, "GIF Image (*.gif)", ".gif", TSaveOptions::Gif,
     kDialogs},
    {TImageFormat::Tga, "TGA", kMagick, kMagick, 9, "TARGA Image (*.tga)", ".tga",
     TSaveOptions::None, kDialogs},
    {TImageFormat::Tiff, "TIFF", kQt, kTiff, 10, "TIFF Image (*.tif)", ".tif", TSaveOptions::None,
     kDialogs},
    {TImageFormat::Pcx, "PCX", kMagick, kMagick, 11, "Paint Brush Image (*.pcx)", ".pcx",
     TSaveOptions::None, kDialogs},
    {TImageFormat::Ico, "icon", kQt, kQt, 6, "Windows Icon (*.ico)", ".ico", TSaveOptions::Icon,
     kImageDialogList},
    {TImageFormat::Psd, "PSD", kMagick, kNone, 8, nullptr, nullptr, TSaveOptions::None, 0},
    {TImageFormat::Jpeg2000, "JPEG 2000", kMagick, kNone, 3, nullptr, nullptr, TSaveOptions::None,
     0},
    {TImageFormat::Wmf, "WMF", kMagick, kNone, 7, nullptr, nullptr, TSaveOptions::None, 0},
    {TImageFormat::Emf, "EMF", kEmf, kNone, 7, nullptr, nullptr, TSaveOptions::None, 0},
}};

const std::array<TImageExtensionRow, 21> kImageExtensions = {{
    {".bmp", TImageFormat::Bmp, kEvery},      {".dib", TImageFormat::Bmp, kDropList},
    {".jpg", TImageFormat::Jpeg, kEvery},     {".jpeg", TImageFormat::Jpeg, kEvery},
    {".jpe", TImageFormat::Jpeg, kEvery},     {".jif", TImageFormat::Jpeg, kEvery},
    {".jfif", TImageFormat::Jpeg, 0},         {".jp2", TImageFormat::Jpeg2000, kEvery},
    {".j2k", TImageFormat::Jpeg2000, kEvery}, {".jpc", TImageFormat::Jpeg2000, kEvery},
    {".j2c", TImageFormat::Jpeg2000, kEvery}, {".png", TImageFormat::Png, kEvery},
    {".gif", TImageFormat::Gif, kEvery},      {".ico", TImageFormat::Ico, kImageDialogList},
    {".tif", TImageFormat::Tiff, kDialogs},   {".tiff", TImageFormat::Tiff, kDialogs},
    {".psd", TImageFormat::Psd, kEvery},      {".pcx", TImageFormat::Pcx, kEvery},
    {".tga", TImageFormat::Tga, kEvery},      {".wmf", TImageFormat::Wmf, kEvery},
    {".emf", TImageFormat::Emf, kEvery},
}};

const std::vector<std::string_view>& ImageExtensionsOf(TImageFileList list) {
    // Built once per list on first call; the views point at the table's string literals, so they
    // outlive every caller.
    static const auto of = [](TImageFileList which) {
        std::vector<std::string_view> extensions;
        for (const TImageExtensionRow& row : kImageExtensions) {
            if ((row.Lists & which) != 0) {
                extensions.push_back(row.Extension);
            }
        }
        return extensions;
    };
    static const std::vector<std::string_view> dialog = of(kImageDialogList);
    static const std::vector<std::string_view> drop = of(kDropList);
    static const std::vector<std::string_view> viewer = of(kViewerDialogList);
    // Any value but the drop or viewer flag, combined flags such as kEvery included, returns the
    // editor dialog's list.
    switch (list) {
        case kDropList:
            return drop;
        case kViewerDialogList:
            return viewer;
        default:
            return dialog;
    }
}

const std::vector<const TImageFormatRow*>& SaveFormats(TImageFileList dialog) {
    static const auto of = [](TImageFileList which) {
        std::vector<const TImageFormatRow*> offered;
        for (const TImageFormatRow& row : kImageFormats) {
            // Only written formats are offered; the icon row, offered by the editor's dialog
            // alone, makes the editor's list eight long and the viewer's seven.
            if (row.Writer != TImageCodecKind::None && (row.OfferedBy & which) != 0) {
                offered.push_back(&row);
            }
        }
        return offered;
    };
    static const std::vector<const TImageFormatRow*> editor = of(kImageDialogList);
    static const std::vector<const TImageFormatRow*> viewer = of(kViewerDialogList);
    // Any argument but kViewerDialogList gets the editor's list.
    return dialog == kViewerDialogList ? viewer : editor;
}

// Unknown has no row, so it returns null.
const TImageFormatRow* ImageFormatRowOf(TImageFormat format) {
    for (const TImageFormatRow& row : kImageFormats) {
        if (row.Format == format) {
            return &row;
        }
    }
    return nullptr;
}

const TImageExtensionRow* ImageExtensionRowOf(std::string_view extension) {
    // The argument is lowered, so ".JPG" matches ".jpg"; one without its point, "jpg", matches
    // nothing.
    const std::string lower = Lower(extension);
    for (const TImageExtensionRow& row : kImageExtensions) {
        if (row.Extension == lower) {
            return &row;
        }
    }
    return nullptr;
}

TImageFormat ImageFormatOfExtension(std::string_view extension) {
    const TImageExtensionRow* row = ImageExtensionRowOf(extension);
    return row != nullptr ? row->Format : TImageFormat::Unknown;
}

TImageFormat ImageFormatOfPath(std::string_view path) {
    // Only '/' splits: "/a/b.c/photo.JPG" gives ".JPG" and so Jpeg, "b.c/photo" has no point after
    // the slash and gives Unknown, and "archive.tar.gz" looks at ".gz" alone.
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        return TImageFormat::Unknown;
    }
    return ImageFormatOfExtension(name.substr(dot));
}

// GIF, BMP, JPEG and PCX are absent, so EncodeImage flattens pictures with alpha before writing
// them.
bool FormatHoldsAlpha(TImageFormat format) {
    switch (format) {
        case TImageFormat::Png:
        case TImageFormat::Ico:
        case TImageFormat::Tiff:
        case TImageFormat::Tga:
            return true;
        default:
            return false;
    }
}

bool IsWritableFormat(TImageFormat format) {
    const TImageFormatRow* row = ImageFormatRowOf(format);
    return row != nullptr && row->Writer != TImageCodecKind::None;
}

// Unknown and any value without a row give "unknown".
std::string FormatName(TImageFormat format) {
    const TImageFormatRow* row = ImageFormatRowOf(format);
    return row != nullptr ? row->Name : "unknown";
}

// Jpeg2000, for example, gives "the file is damaged or is not a JPEG 2000 file".
std::string UnreadableReason(TImageFormat format) {
    return "the file is damaged or is not a " + FormatName(format) + " file";
}

}  // namespace kn
