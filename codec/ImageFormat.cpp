#include "codec/ImageFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace kn {
namespace {

struct TExtensionRow {
    std::string_view extension;
    TImageFormat format;
};

// Every extension that either program lists or accepts, plus the common TIFF ones. ".dib" is a
// bitmap file with its header, so it goes through the BMP codec.
constexpr std::array kExtensions{
    TExtensionRow{".bmp", TImageFormat::Bmp},      TExtensionRow{".dib", TImageFormat::Bmp},
    TExtensionRow{".jpg", TImageFormat::Jpeg},     TExtensionRow{".jpeg", TImageFormat::Jpeg},
    TExtensionRow{".jpe", TImageFormat::Jpeg},     TExtensionRow{".jif", TImageFormat::Jpeg},
    TExtensionRow{".jfif", TImageFormat::Jpeg},    TExtensionRow{".jp2", TImageFormat::Jpeg2000},
    TExtensionRow{".j2k", TImageFormat::Jpeg2000}, TExtensionRow{".jpc", TImageFormat::Jpeg2000},
    TExtensionRow{".j2c", TImageFormat::Jpeg2000}, TExtensionRow{".png", TImageFormat::Png},
    TExtensionRow{".gif", TImageFormat::Gif},      TExtensionRow{".ico", TImageFormat::Ico},
    TExtensionRow{".tif", TImageFormat::Tiff},     TExtensionRow{".tiff", TImageFormat::Tiff},
    TExtensionRow{".psd", TImageFormat::Psd},      TExtensionRow{".pcx", TImageFormat::Pcx},
    TExtensionRow{".tga", TImageFormat::Tga},      TExtensionRow{".wmf", TImageFormat::Wmf},
    TExtensionRow{".emf", TImageFormat::Emf},
};

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

TImageFormat ImageFormatOfExtension(std::string_view extension) {
    const std::string lower = Lower(extension);
    for (const TExtensionRow& row : kExtensions) {
        if (row.extension == lower) {
            return row.format;
        }
    }
    return TImageFormat::Unknown;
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
    switch (format) {
        case TImageFormat::Bmp:
        case TImageFormat::Jpeg:
        case TImageFormat::Png:
        case TImageFormat::Gif:
        case TImageFormat::Tga:
        case TImageFormat::Tiff:
        case TImageFormat::Pcx:
        case TImageFormat::Ico:
            return true;
        default:
            return false;
    }
}

std::string FormatName(TImageFormat format) {
    switch (format) {
        case TImageFormat::Bmp:
            return "BMP";
        case TImageFormat::Png:
            return "PNG";
        case TImageFormat::Jpeg:
            return "JPEG";
        case TImageFormat::Gif:
            return "GIF";
        case TImageFormat::Ico:
            return "icon";
        case TImageFormat::Tiff:
            return "TIFF";
        case TImageFormat::Psd:
            return "PSD";
        case TImageFormat::Pcx:
            return "PCX";
        case TImageFormat::Tga:
            return "TGA";
        case TImageFormat::Jpeg2000:
            return "JPEG 2000";
        case TImageFormat::Wmf:
            return "WMF";
        case TImageFormat::Emf:
            return "EMF";
        case TImageFormat::Unknown:
            break;
    }
    return "unknown";
}

}  // namespace kn
