#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kn {

// A colour as the codecs store it: blue, green, red.
struct TRGB {
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    bool operator==(const TRGB&) const = default;
};

struct TIcoSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TIcoSize&) const = default;
};

// The codec settings of a parameter record: filled by the codecs when they read a file and
// used when they write one. The member initialisers are the defaults a reset gives. Settings
// are plain values, so a record copies them wholesale.
struct TCodecSettings {
    // General.
    int32_t BitsPerSample = 8;
    std::u16string FileName;
    int32_t SamplesPerPixel = 3;
    int32_t Width = 0;
    int32_t Height = 0;
    // Change these through TImageParams::SetDpiX / SetDpiY, which keep XResolution in step.
    int32_t DpiX = 0;
    int32_t DpiY = 0;
    int32_t FileType = 0;  // 3: JPEG

    // Options shared by the loaders. The image index, count, auto-orientation and
    // load-embedded-thumbnail settings are set for every codec at once by the group setters.
    int32_t ImageIndex = 0;
    int32_t ImageCount = 0;
    bool LoadEmbeddedThumbnail = false;
    bool AutoOrientation = false;
    int32_t FileWidth = 0;  // the size stored in the file
    int32_t FileHeight = 0;

    // TIFF.
    int32_t TiffCompression = 0;  // 0 none, 1 CCITT RLE, 2 G3 1D, 3 G3 2D, 4 G4, 5 LZW, 6 JPEG, ...
    int32_t TiffImageIndex = 0;
    int32_t TiffSubIndex = -1;    // the SubIFDs entry to load; -1 none
    int32_t TiffPhotometric = 2;  // 2 RGB
    int32_t TiffXPos = 0;
    int32_t TiffYPos = 0;
    std::string TiffDocumentName;
    std::string TiffImageDescription;
    std::string TiffPageName;
    int32_t TiffPageNumber = -1;
    int32_t TiffPageCount = -1;
    // Orientation (tag 274) as the writer puts it; change it through SetOrientation or
    // SetTiffOrientation, which keep Orientation in step.
    int32_t TiffOrientation = 1;
    bool TiffAutoOrientation = false;
    int32_t TiffJpegQuality = 80;  // for JPEG-compressed directories
    int32_t TiffJpegColorSpace = 2;
    int32_t TiffImageCount = 0;
    int32_t TiffFillOrder = 1;
    bool TiffLittleEndian = true;
    int32_t TiffPlanarConfig = 1;
    int32_t TiffTileIndex = -1;  // -1: the whole image rather than one tile
    int32_t TiffPredictor = 1;

    // GIF.
    std::string GifVersion = "GIF89a";
    int32_t GifImageIndex = 0;
    int32_t GifXPos = 0;
    int32_t GifYPos = 0;
    int32_t GifDelayTime = 0;  // hundredths of a second
    bool GifTransparent = false;
    TRGB GifTransparentColor;
    bool GifInterlaced = false;
    TRGB GifBackgroundColor;
    int32_t GifImageCount = 0;

    // JPEG.
    int32_t JpegColorSpace = 2;         // 0 RGB, 1 grey, 2 YCbCr, 3 CMYK, 4 YCCK
    int32_t JpegQuality = 80;           // 1 to 100
    int32_t JpegDctMethod = 0;          // 0 integer, 1 fast integer, 2 floating point
    int32_t JpegChromaSubsampling = 1;  // 0 2x1, 1 2x2, 2 1x1
    bool JpegOptimalHuffman = false;
    int32_t JpegSmooth = 0;
    bool JpegProgressive = false;
    int32_t JpegScale = 1;  // 0 automatic, 1 full size, 2 half, 3 quarter, 4 eighth
    int32_t JpegScaleUsed = 1;
    // Set by the JPEG reader; a reset leaves them.
    int32_t JpegWarningCount = 0;
    int32_t JpegLastWarning = 0;
    bool JpegAutoOrientation = false;
    bool JpegExifThumbnailMode = false;

    // PCX and BMP.
    int32_t PcxCompression = 1;
    int32_t BmpCompression = 0;  // uncompressed

    // PNG.
    bool PngInterlaced = false;
    TRGB PngBackgroundColor;
    int32_t PngFilter = 0;       // 0 none, 1 sub, 2 Paeth
    int32_t PngCompression = 5;  // 0 none to 9 maximum

    // TGA.
    bool TgaCompressed = true;
    std::string TgaDescription;
    std::string TgaAuthor;
    std::chrono::sys_days TgaDate{};  // a reset sets today
    std::string TgaImageName;
    TRGB TgaBackgroundColor;
    double TgaAspectRatio = 1.0;
    double TgaGamma = 2.2;

    // General (end).
    bool NativePixelFormat = false;
    std::vector<TRGB> ColorMap;  // the palette; empty when absent

    // Icon: sizes up to the first width that is not positive, and their bit depths.
    std::array<TIcoSize, 16> IcoSizes{{{64, 64}}};
    std::array<int32_t, 16> IcoBitCount{{8}};
};

}  // namespace kn
