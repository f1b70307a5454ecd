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
constexpr uint8_t kBoth = kImageDialogList | kDropList;

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

const std::array<TImageFormatRow, 12> kImageFormats = {{
    {TImageFormat::Bmp, "BMP", kQt, kQt, 2, "Windows Bitmap (*.bmp)", ".bmp", TSaveOptions::None},
    {TImageFormat::Jpeg, "JPEG", kJpeg, kJpeg, 3, "JPEG Image (*.jpg)", ".jpg", TSaveOptions::Jpeg},
    {TImageFormat::Png, "PNG", kQt, kQt, 4, "PNG Image (*.png)", ".png", TSaveOptions::Png},
    {TImageFormat::Gif, "GIF", kQt, kMagick, 5, "GIF Image (*.gif)", ".gif", TSaveOptions::Gif},
    {TImageFormat::Tga, "TGA", kMagick, kMagick, 9, "TARGA Image (*.tga)", ".tga",
     TSaveOptions::None},
    {TImageFormat::Tiff, "TIFF", kQt, kTiff, -1, "TIFF Image (*.tif)", ".tif", TSaveOptions::None},
    {TImageFormat::Pcx, "PCX", kMagick, kMagick, 11, "Paint Brush Image (*.pcx)", ".pcx",
     TSaveOptions::None},
    {TImageFormat::Ico, "icon", kQt, kQt, 6, "Windows Icon (*.ico)", ".ico", TSaveOptions::Icon},
    {TImageFormat::Psd, "PSD", kMagick, kNone, 8, nullptr, nullptr, TSaveOptions::None},
    {TImageFormat::Jpeg2000, "JPEG 2000", kMagick, kNone, 3, nullptr, nullptr, TSaveOptions::None},
    {TImageFormat::Wmf, "WMF", kMagick, kNone, 7, nullptr, nullptr, TSaveOptions::None},
    {TImageFormat::Emf, "EMF", kEmf, kNone, 7, nullptr, nullptr, TSaveOptions::None},
}};

const std::array<TImageExtensionRow, 21> kImageExtensions = {{
    {".bmp", TImageFormat::Bmp, kBoth},      {".dib", TImageFormat::Bmp, kDropList},
    {".jpg", TImageFormat::Jpeg, kBoth},     {".jpeg", TImageFormat::Jpeg, kBoth},
    {".jpe", TImageFormat::Jpeg, kBoth},     {".jif", TImageFormat::Jpeg, kBoth},
    {".jfif", TImageFormat::Jpeg, 0},        {".jp2", TImageFormat::Jpeg2000, kBoth},
    {".j2k", TImageFormat::Jpeg2000, kBoth}, {".jpc", TImageFormat::Jpeg2000, kBoth},
    {".j2c", TImageFormat::Jpeg2000, kBoth}, {".png", TImageFormat::Png, kBoth},
    {".gif", TImageFormat::Gif, kBoth},      {".ico", TImageFormat::Ico, kImageDialogList},
    {".tif", TImageFormat::Tiff, 0},         {".tiff", TImageFormat::Tiff, 0},
    {".psd", TImageFormat::Psd, kBoth},      {".pcx", TImageFormat::Pcx, kBoth},
    {".tga", TImageFormat::Tga, kBoth},      {".wmf", TImageFormat::Wmf, kBoth},
    {".emf", TImageFormat::Emf, kBoth},
}};

const std::vector<std::string_view>& ImageExtensionsOf(TImageFileList list) {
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
    return list == kImageDialogList ? dialog : drop;
}

const std::vector<const TImageFormatRow*>& SaveFormats() {
    static const std::vector<const TImageFormatRow*> formats = [] {
        std::vector<const TImageFormatRow*> written;
        for (const TImageFormatRow& row : kImageFormats) {
            if (row.Writer != TImageCodecKind::None) {
                written.push_back(&row);
            }
        }
        return written;
    }();
    return formats;
}

const TImageFormatRow* ImageFormatRowOf(TImageFormat format) {
    for (const TImageFormatRow& row : kImageFormats) {
        if (row.Format == format) {
            return &row;
        }
    }
    return nullptr;
}

const TImageExtensionRow* ImageExtensionRowOf(std::string_view extension) {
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
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        return TImageFormat::Unknown;
    }
    return ImageFormatOfExtension(name.substr(dot));
}

bool IsWritableFormat(TImageFormat format) {
    const TImageFormatRow* row = ImageFormatRowOf(format);
    return row != nullptr && row->Writer != TImageCodecKind::None;
}

std::string FormatName(TImageFormat format) {
    const TImageFormatRow* row = ImageFormatRowOf(format);
    return row != nullptr ? row->Name : "unknown";
}

std::string UnreadableReason(TImageFormat format) {
    return "the file is damaged or is not a " + FormatName(format) + " file";
}

}  // namespace kn
