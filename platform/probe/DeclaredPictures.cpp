#include "platform/probe/DeclaredPictures.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

#include "platform/probe/JpegLayout.h"

namespace kn {
namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// The most bytes (or, for GIF, pixels) that one byte of each coding can stand for, from the
// coding itself: a deflate stream expands at most 1032 times, a 12-bit LZW code stands for at
// most 4096 bytes, a two-byte PackBits run for 128 bytes, a two-byte PCX run for 63.
constexpr uint64_t kDeflateRatio = 1032;
constexpr uint64_t kLzwRatio = 4096 * 8 / 12;
constexpr uint64_t kPackBitsRatio = 64;
constexpr uint64_t kLzmaRatio = 16384;
constexpr uint64_t kZstdRatio = 65536;

TDeclaredPicture Picture(uint64_t width, uint64_t height, uint64_t minBytes) {
    TDeclaredPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.MinBytes = minBytes;
    return picture;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    return a > kMax - b ? kMax : a + b;
}

uint64_t CeilDiv(uint64_t a, uint64_t b) {
    return a / b + (a % b != 0);
}

// Bytes of one row of `width` samples of `bits` bits each, rounded up to whole bytes.
uint64_t RowBytes(uint64_t width, uint64_t bits) {
    return CeilDiv(SaturatingMul(width, bits), 8);
}

// Uncompressed data: every row, though a last row cut short is tolerated.
uint64_t AllButLastRow(uint64_t rowBytes, uint64_t rows) {
    return rows == 0 ? 0 : SaturatingMul(rowBytes, rows - 1) + (rowBytes > 0);
}

// Every read checked against the end of the bytes; a read past it gives 0.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool Has(uint64_t at, uint64_t count) const {
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }
    uint64_t Le(uint64_t at, int count) const {
        if (!Has(at, static_cast<uint64_t>(count))) {
            return 0;
        }
        uint64_t value = 0;
        for (int i = count - 1; i >= 0; --i) {
            value = value << 8 | bytes_[at + static_cast<uint64_t>(i)];
        }
        return value;
    }
    uint64_t Be(uint64_t at, int count) const {
        if (!Has(at, static_cast<uint64_t>(count))) {
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            value = value << 8 | bytes_[at + static_cast<uint64_t>(i)];
        }
        return value;
    }
    bool Matches(uint64_t at, std::string_view text) const {
        return Has(at, text.size()) &&
               std::memcmp(bytes_.data() + at, text.data(), text.size()) == 0;
    }
    uint64_t Size() const { return bytes_.size(); }
    std::span<const uint8_t> Slice(uint64_t at, uint64_t count) const {
        return bytes_.subspan(static_cast<size_t>(at), static_cast<size_t>(count));
    }

private:
    std::span<const uint8_t> bytes_;
};

int64_t SignedLe32(const Reader& r, uint64_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(r.Le(at, 4)));
}

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1A\n", 8);

// A device-independent bitmap: its info header and the pixels after it. In an icon the height
// counts the colour rows and the transparency mask's rows together.
std::optional<TDeclaredPicture> DibPicture(const Reader& r, bool inIcon) {
    const uint64_t headerSize = r.Le(0, 4);
    int64_t width = 0;
    int64_t height = 0;
    uint64_t bits = 0;
    uint64_t compression = 0;
    if (headerSize == 12 && r.Has(0, 12)) {
        width = static_cast<int64_t>(r.Le(4, 2));
        height = static_cast<int64_t>(r.Le(6, 2));
        bits = r.Le(10, 2);
    } else if (headerSize >= 16 && r.Has(0, 16)) {
        width = SignedLe32(r, 4);
        height = SignedLe32(r, 8);
        bits = r.Le(14, 2);
        compression = headerSize >= 20 ? r.Le(16, 4) : 0;
    } else {
        return std::nullopt;
    }
    if (width <= 0 || height == 0) {
        return std::nullopt;
    }
    uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
    if (inIcon) {
        rows /= 2;
    }
    TDeclaredPicture picture = Picture(static_cast<uint64_t>(width), rows, 0);
    const uint64_t stride = CeilDiv(SaturatingMul(picture.Width, bits), 32) * 4;
    switch (compression) {
        case 0:  // RGB
        case 3:  // bit fields
        case 6:  // bit fields with alpha
            picture.MinBytes = SaturatingAdd(headerSize, AllButLastRow(stride, rows));
            break;
        case 1:  // RLE8
        case 2:  // RLE4: every row ends with an end-of-line code, two bytes at least
            picture.MinBytes = SaturatingAdd(headerSize, SaturatingMul(rows, 2));
            break;
        default:
            break;
    }
    return picture;
}

// Sub-blocks of a GIF: a length byte and that many bytes, until a length of 0. The position
// after them, or nothing when they run past the end.
std::optional<uint64_t> SkipSubBlocks(const Reader& r, uint64_t pos, uint64_t& dataBytes) {
    for (;;) {
        if (!r.Has(pos, 1)) {
            return std::nullopt;
        }
        const uint64_t length = r.Le(pos, 1);
        pos += 1;
        if (length == 0) {
            return pos;
        }
        dataBytes += length;
        pos += length;
    }
}

uint64_t TiffValue(const Reader& r, bool bigEndian, uint64_t at, int count) {
    return bigEndian ? r.Be(at, count) : r.Le(at, count);
}

// The first value of a SHORT or LONG entry, wherever it is stored.
uint64_t TiffEntryValue(const Reader& r, bool bigEndian, uint64_t entry) {
    const uint64_t type = TiffValue(r, bigEndian, entry + 2, 2);
    const uint64_t count = TiffValue(r, bigEndian, entry + 4, 4);
    const int size = type == 3 ? 2 : type == 4 ? 4 : 0;
    if (size == 0 || count == 0) {
        return 0;
    }
    const uint64_t at = count * static_cast<uint64_t>(size) <= 4
                            ? entry + 8
                            : TiffValue(r, bigEndian, entry + 8, 4);
    return TiffValue(r, bigEndian, at, size);
}

// How many bytes of a page each TIFF compression needs at least, by the kind of its floor.
enum class TiffFloor {
    Raw,         // every byte of every row but the last stored as it is
    Rows,        // run codings of rows (CCITT, NeXT, ThunderScan): a row takes one bit at least
    JpegBlocks,  // JPEG: a bit for each 8 x 8 block of each sample
    Ratio,       // the raw bytes shrunk at most by the coding's ratio
    None,        // adaptive codings (JBIG, LERC, WebP) can describe a flat page in a few bytes
};

struct TiffCoding {
    uint64_t compression;
    TiffFloor floor;
    uint64_t ratio;  // Ratio only
};

// The compressions the TIFF decoder reads, and what each can shrink. LZMA's range coder spends
// a few hundredths of a bit on a repeated long match, some thousands of bytes per byte; a Zstandard
// block of at most 128 KiB takes a three-byte header and one byte at least. PixarLog deflates its
// samples; SGI's LogLuv codings pack runs of bytes as PackBits does.
constexpr TiffCoding kTiffCodings[] = {
    {1, TiffFloor::Raw, 1},
    {2, TiffFloor::Rows, 0},
    {3, TiffFloor::Rows, 0},
    {4, TiffFloor::Rows, 0},
    {32771, TiffFloor::Rows, 0},
    {32766, TiffFloor::Rows, 0},
    {32809, TiffFloor::Rows, 0},
    {5, TiffFloor::Ratio, kLzwRatio},
    {6, TiffFloor::JpegBlocks, 0},
    {7, TiffFloor::JpegBlocks, 0},
    {8, TiffFloor::Ratio, kDeflateRatio},
    {32946, TiffFloor::Ratio, kDeflateRatio},
    {32908, TiffFloor::Ratio, kDeflateRatio},
    {32909, TiffFloor::Ratio, kDeflateRatio},
    {32773, TiffFloor::Ratio, kPackBitsRatio},
    {34676, TiffFloor::Ratio, kPackBitsRatio},
    {34677, TiffFloor::Ratio, kPackBitsRatio},
    {34925, TiffFloor::Ratio, kLzmaRatio},
    {50000, TiffFloor::Ratio, kZstdRatio},
    {34661, TiffFloor::None, 0},
    {34887, TiffFloor::None, 0},
    {50001, TiffFloor::None, 0},
};

TDeclaredPicture TiffPage(const Reader& r, bool bigEndian, uint64_t ifd, uint64_t entries) {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t bitsPerSample = 1;
    uint64_t samples = 1;
    uint64_t compression = 1;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t entry = ifd + 2 + 12 * i;
        switch (TiffValue(r, bigEndian, entry, 2)) {
            case 256:
                width = TiffEntryValue(r, bigEndian, entry);
                break;
            case 257:
                height = TiffEntryValue(r, bigEndian, entry);
                break;
            case 258:
                bitsPerSample = TiffEntryValue(r, bigEndian, entry);
                break;
            case 259:
                compression = TiffEntryValue(r, bigEndian, entry);
                break;
            case 277:
                samples = TiffEntryValue(r, bigEndian, entry);
                break;
            default:
                break;
        }
    }
    TDeclaredPicture page = Picture(width, height, 0);
    page.Samples = static_cast<uint32_t>(std::min<uint64_t>(samples, UINT32_MAX));
    page.BitsPerSample = static_cast<uint32_t>(std::min<uint64_t>(bitsPerSample, UINT32_MAX));
    const uint64_t row = RowBytes(width, SaturatingMul(bitsPerSample, samples));
    const uint64_t raw = SaturatingMul(row, height);
    const TiffCoding* coding = nullptr;
    for (const TiffCoding& known : kTiffCodings) {
        if (known.compression == compression) {
            coding = &known;
        }
    }
    if (coding == nullptr) {
        page.Damage = "its compression " + std::to_string(compression) + " is none we read";
        return page;
    }
    switch (coding->floor) {
        case TiffFloor::Raw:
            page.MinBytes = AllButLastRow(row, height);
            break;
        case TiffFloor::Rows:
            page.MinBytes = CeilDiv(height, 8);
            break;
        case TiffFloor::None:
            break;
        case TiffFloor::JpegBlocks:
            page.MinBytes = CeilDiv(
                SaturatingMul(SaturatingMul(CeilDiv(width, 8), CeilDiv(height, 8)), samples), 8);
            break;
        case TiffFloor::Ratio:
            page.MinBytes = CeilDiv(raw, coding->ratio);
            break;
    }
    return page;
}

// A JPEG 2000 code stream from its start: the picture of its image and tile size segment, and
// the fewest bytes its tiles take (each tile a tile-part header and its start of data, each of
// its packets a byte) as the coding style segment sets their packets.
std::optional<TDeclaredPicture> Jpeg2000CodeStream(const Reader& r, uint64_t at) {
    if (!r.Matches(at, "\xFF\x4F\xFF\x51") || !r.Has(at, 44)) {
        return std::nullopt;
    }
    const uint64_t sizLength = r.Be(at + 4, 2);
    const uint64_t xSize = r.Be(at + 8, 4);
    const uint64_t ySize = r.Be(at + 12, 4);
    const uint64_t xOffset = r.Be(at + 16, 4);
    const uint64_t yOffset = r.Be(at + 20, 4);
    const uint64_t xTile = r.Be(at + 24, 4);
    const uint64_t yTile = r.Be(at + 28, 4);
    const uint64_t xTileOffset = r.Be(at + 32, 4);
    const uint64_t yTileOffset = r.Be(at + 36, 4);
    const uint64_t components = r.Be(at + 40, 2);
    if (xSize <= xOffset || ySize <= yOffset || xTile == 0 || yTile == 0 || components == 0 ||
        xTileOffset > xOffset || yTileOffset > yOffset) {
        return std::nullopt;
    }
    TDeclaredPicture picture = Picture(xSize - xOffset, ySize - yOffset, 0);
    picture.Samples = static_cast<uint32_t>(components);
    uint32_t bits = 0;
    for (uint64_t c = 0; c < components && r.Has(at + 42 + 3 * c, 1); ++c) {
        bits =
            std::max<uint32_t>(bits, static_cast<uint32_t>((r.Le(at + 42 + 3 * c, 1) & 0x7F) + 1));
    }
    picture.BitsPerSample = bits;
    // The main header's coding style: decomposition levels and quality layers.
    uint64_t levels = 0;
    uint64_t layers = 1;
    uint64_t pos = at + 2 + 2 + sizLength;
    while (r.Has(pos, 4) && r.Le(pos, 1) == 0xFF) {
        const uint64_t marker = r.Le(pos + 1, 1);
        if (marker == 0x90 || marker == 0x93 || marker == 0xD9) {
            break;  // the first tile, or the end
        }
        const uint64_t length = r.Be(pos + 2, 2);
        if (marker == 0x52 && r.Has(pos, 10)) {
            layers = std::max<uint64_t>(r.Be(pos + 6, 2), 1);
            levels = r.Le(pos + 9, 1);
            break;
        }
        pos += 2 + length;
    }
    const uint64_t tiles =
        SaturatingMul(CeilDiv(xSize - xTileOffset, xTile), CeilDiv(ySize - yTileOffset, yTile));
    const uint64_t packets = SaturatingMul(SaturatingMul(components, levels + 1), layers);
    picture.MinBytes =
        SaturatingAdd(at + 4 + sizLength, SaturatingMul(tiles, SaturatingAdd(14, packets)));
    return picture;
}

}  // namespace

uint64_t SaturatingMul(uint64_t a, uint64_t b) {
    if (a != 0 && b > kMax / a) {
        return kMax;
    }
    return a * b;
}

TDeclaredPictures ProbeBmp(std::span<const uint8_t> bytes) {
    const Reader r(bytes);
    if (!r.Matches(0, "BM") || !r.Has(0, 18)) {
        return {};
    }
    std::optional<TDeclaredPicture> picture = DibPicture(Reader(r.Slice(14, r.Size() - 14)), false);
    if (!picture) {
        return {};
    }
    if (picture->MinBytes > 0) {
        picture->MinBytes = SaturatingAdd(picture->MinBytes, 14);
    }
    return {*picture};
}

TDeclaredPictures ProbePng(std::span<const uint8_t> bytes) {
    const Reader r(bytes);
    if (!r.Matches(0, kPngSignature) || !r.Matches(12, "IHDR") || !r.Has(16, 13)) {
        return {};
    }
    const uint64_t width = r.Be(16, 4);
    const uint64_t height = r.Be(20, 4);
    const uint64_t depth = r.Le(24, 1);
    uint64_t channels = 0;
    switch (r.Le(25, 1)) {
        case 0:
        case 3:
            channels = 1;
            break;
        case 2:
            channels = 3;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            return {};
    }
    // Each row is a filter byte and the samples, all of it deflated.
    const uint64_t raw = SaturatingMul(height, 1 + RowBytes(width, depth * channels));
    TDeclaredPicture picture =
        Picture(width, height, SaturatingAdd(33, CeilDiv(raw, kDeflateRatio)));
    picture.Samples = static_cast<uint32_t>(channels);
    picture.BitsPerSample = static_cast<uint32_t>(depth);
    return {picture};
}

TDeclaredPictures ProbeGif(std::span<const uint8_t> bytes) {
    const Reader r(bytes);
    if (!(r.Matches(0, "GIF87a") || r.Matches(0, "GIF89a")) || !r.Has(0, 13)) {
        return {};
    }
    const uint64_t screenWidth = r.Le(6, 2);
    const uint64_t screenHeight = r.Le(8, 2);
    const uint64_t flags = r.Le(10, 1);
    uint64_t pos = 13 + ((flags & 0x80) ? (uint64_t{3} << ((flags & 7) + 1)) : 0);
    TDeclaredPictures frames;
    while (r.Has(pos, 1) && frames.size() < kMaxListedPictures) {
        const uint64_t block = r.Le(pos, 1);
        uint64_t ignored = 0;
        if (block == 0x21) {  // extension
            const auto next = SkipSubBlocks(r, pos + 2, ignored);
            if (!next) {
                break;
            }
            pos = *next;
        } else if (block == 0x2C) {  // image descriptor
            if (!r.Has(pos, 10)) {
                break;
            }
            const uint64_t left = r.Le(pos + 1, 2);
            const uint64_t top = r.Le(pos + 3, 2);
            const uint64_t width = r.Le(pos + 5, 2);
            const uint64_t height = r.Le(pos + 7, 2);
            const uint64_t local = r.Le(pos + 9, 1);
            pos += 10 + ((local & 0x80) ? (uint64_t{3} << ((local & 7) + 1)) : 0);
            pos += 1;  // the LZW code size
            // Every frame is delivered on the whole canvas, however little of it the frame
            // covers; its own pixels come from its LZW data. The first frame paints the canvas
            // (encoders write it whole), so it pays for the canvas: a tiny file with a vast
            // canvas is no picture.
            const uint64_t canvasWidth = std::max(screenWidth, left + width);
            const uint64_t canvasHeight = std::max(screenHeight, top + height);
            const uint64_t painted = frames.empty() ? canvasWidth * canvasHeight : width * height;
            frames.push_back(Picture(canvasWidth, canvasHeight, CeilDiv(painted, kLzwRatio)));
            const auto next = SkipSubBlocks(r, pos, ignored);
            if (!next) {
                break;
            }
            pos = *next;
        } else {
            break;  // the trailer, or bytes that are no block
        }
    }
    return frames;
}

TDeclaredPictures ProbeIco(std::span<const uint8_t> bytes) {
    const Reader r(bytes);
    const uint64_t type = r.Le(2, 2);
    if (!r.Has(0, 6) || r.Le(0, 2) != 0 || (type != 1 && type != 2)) {
        return {};
    }
    const uint64_t count = std::min<uint64_t>(r.Le(4, 2), kMaxListedPictures);
    TDeclaredPictures pictures;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t entry = 6 + 16 * i;
        if (!r.Has(entry, 16)) {
            break;
        }
        // The directory's sizes say 0 for 256 and need not match the picture's own header.
        TDeclaredPicture picture = Picture(r.Le(entry, 1) == 0 ? 256 : r.Le(entry, 1),
                                           r.Le(entry + 1, 1) == 0 ? 256 : r.Le(entry + 1, 1), 0);
        const uint64_t size = r.Le(entry + 8, 4);
        const uint64_t offset = r.Le(entry + 12, 4);
        if (r.Has(offset, size)) {
            const std::span<const uint8_t> data = r.Slice(offset, size);
            if (Reader(data).Matches(0, kPngSignature)) {
                const TDeclaredPictures png = ProbePng(data);
                if (!png.empty()) {
                    picture = png.front();
                }
            } else if (const auto dib = DibPicture(Reader(data), true)) {
                picture = *dib;
            }
        }
        pictures.push_back(picture);
    }
    return pictures;
}

TDeclaredPictures ProbeTiff(std::span<const uint8_t> bytes) {
    const Reader r(bytes);
    const bool bigEndian = r.Matches(0, "MM");
    if (!(bigEndian || r.Matches(0, "II")) || TiffValue(r, bigEndian, 2, 2) != 42) {
        return {};
    }
    TDeclaredPictures pages;
    std::set<uint64_t> seen;
    uint64_t ifd = TiffValue(r, bigEndian, 4, 4);
    while (ifd != 0 && pages.size() < kMaxListedPictures && seen.insert(ifd).second) {
        const uint64_t entries = TiffValue(r, bigEndian, ifd, 2);
        if (!r.Has(ifd, 2 + 12 * entries + 4)) {
            break;
        }
        pages.push_back(TiffPage(r, bigEndian, ifd, entries));
        ifd = TiffValue(r, bigEndian, ifd + 2 + 12 * entries, 4);
    }
    return pages;
}

TDeclaredPictures ProbePsd(std::span<const uint8_t> bytes) {
    const Reader r(bytes);
    const uint64_t version = r.Be(4, 2);
    if (!r.Matches(0, "8BPS") || !r.Has(0, 26) || (version != 1 && version != 2)) {
        return {};
    }
    const uint64_t channels = r.Be(12, 2);
    TDeclaredPicture picture = Picture(r.Be(18, 4), r.Be(14, 4), 0);
    picture.Samples = static_cast<uint32_t>(channels);
    picture.BitsPerSample = static_cast<uint32_t>(r.Be(22, 2));
    const uint64_t row = RowBytes(picture.Width, r.Be(22, 2));
    const uint64_t rows = SaturatingMul(channels, picture.Height);
    const uint64_t raw = SaturatingMul(row, rows);
    // The colour mode data, the image resources and the layers come before the composite.
    uint64_t pos = 26;
    for (int section = 0; section < 3; ++section) {
        const int lengthSize = section == 2 && version == 2 ? 8 : 4;
        if (!r.Has(pos, static_cast<uint64_t>(lengthSize))) {
            return {picture};
        }
        pos = SaturatingAdd(pos + static_cast<uint64_t>(lengthSize), r.Be(pos, lengthSize));
    }
    if (!r.Has(pos, 2)) {
        return {picture};
    }
    switch (r.Be(pos, 2)) {
        case 0:
            picture.MinBytes = SaturatingAdd(pos, AllButLastRow(row, rows));
            break;
        case 1:  // a table of the packed length of every row, then PackBits rows
            picture.MinBytes =
                SaturatingAdd(pos, SaturatingAdd(SaturatingMul(rows, version == 2 ? 4 : 2),
                                                 CeilDiv(raw, kPackBitsRatio)));
            break;
        case 2:
        case 3:
            picture.MinBytes = SaturatingAdd(pos, CeilDiv(raw, kDeflateRatio));
            break;
        default:
            break;
    }
    return {picture};
}

TDeclaredPictures ProbeTga(std::span<const uint8_t> bytes) {
    const Reader r(bytes);
    if (!r.Has(0, 18)) {
        return {};
    }
    const uint64_t type = r.Le(2, 1);
    TDeclaredPicture picture = Picture(r.Le(12, 2), r.Le(14, 2), 0);
    const uint64_t pixelBytes = CeilDiv(r.Le(16, 1), 8);
    const uint64_t colorMap = r.Le(1, 1) == 1 ? r.Le(5, 2) * CeilDiv(r.Le(7, 1), 8) : 0;
    const uint64_t header = 18 + r.Le(0, 1) + colorMap;
    const uint64_t pixels = picture.Width * picture.Height;
    switch (type) {
        case 1:
        case 2:
        case 3:
            picture.MinBytes = header + AllButLastRow(picture.Width * pixelBytes, picture.Height);
            break;
        case 9:
        case 10:
        case 11:  // a packet is a byte and a pixel, and stands for at most 128 pixels
            picture.MinBytes = header + CeilDiv(pixels, 128) * (1 + pixelBytes);
            break;
        default:
            return {};
    }
    return {picture};
}

TDeclaredPictures ProbePcx(std::span<const uint8_t> bytes) {
    const Reader r(bytes);
    if (!r.Has(0, 128) || r.Le(0, 1) != 0x0A) {
        return {};
    }
    const uint64_t xMin = r.Le(4, 2);
    const uint64_t yMin = r.Le(6, 2);
    const uint64_t xMax = r.Le(8, 2);
    const uint64_t yMax = r.Le(10, 2);
    if (xMax < xMin || yMax < yMin) {
        return {};
    }
    TDeclaredPicture picture = Picture(xMax - xMin + 1, yMax - yMin + 1, 0);
    const uint64_t raw = r.Le(65, 1) * r.Le(66, 2) * picture.Height;
    // A run is a count byte and a value byte and stands for at most 63 bytes.
    picture.MinBytes = 128 + (r.Le(2, 1) == 1 ? CeilDiv(raw * 2, 63) : raw);
    return {picture};
}

TDeclaredPictures ProbeJpeg(std::span<const uint8_t> bytes) {
    const std::optional<TJpegLayout> layout = ReadJpegLayout(bytes);
    if (!layout || !layout->Frame) {
        return {};
    }
    TDeclaredPicture frame = *layout->Frame;
    // Bytes after the end of the JPEG data are no part of the picture.
    if (frame.MinBytes > 0) {
        frame.MinBytes = SaturatingAdd(frame.MinBytes, bytes.size() - layout->End);
    }
    return {frame};
}

TDeclaredPictures ProbeJpeg2000(std::span<const uint8_t> bytes) {
    const Reader r(bytes);
    if (const auto stream = Jpeg2000CodeStream(r, 0)) {
        return {*stream};
    }
    // A JP2 file: boxes, the header box holding the image header box, the code stream box
    // holding the code stream.
    std::optional<TDeclaredPicture> header;
    uint64_t pos = 0;
    uint64_t end = r.Size();
    uint64_t headerEnd = 0;
    while (r.Has(pos, 8)) {
        uint64_t length = r.Be(pos, 4);
        uint64_t boxHeader = 8;
        if (length == 1) {
            length = r.Be(pos + 8, 8);
            boxHeader = 16;
        } else if (length == 0) {
            length = end - pos;
        }
        if (length < boxHeader || !r.Has(pos, length) || pos + length > end) {
            break;
        }
        if (r.Matches(pos + 4, "jp2h")) {
            headerEnd = pos + length;
            pos += boxHeader;  // look inside the header box
            continue;
        }
        if (r.Matches(pos + 4, "ihdr") && length >= boxHeader + 11 && !header) {
            header = Picture(r.Be(pos + boxHeader + 4, 4), r.Be(pos + boxHeader, 4), 0);
            header->Samples = static_cast<uint32_t>(r.Be(pos + boxHeader + 8, 2));
            header->BitsPerSample =
                static_cast<uint32_t>((r.Le(pos + boxHeader + 10, 1) & 0x7F) + 1);
        }
        if (r.Matches(pos + 4, "jp2c")) {
            if (auto stream = Jpeg2000CodeStream(r, pos + boxHeader)) {
                return {*stream};
            }
            break;
        }
        pos += length;
        if (pos == headerEnd) {
            headerEnd = 0;
        }
    }
    if (header) {
        return {*header};
    }
    return {};
}

std::optional<std::string> DeclaredBytesProblem(const TDeclaredPictures& pictures,
                                                uint64_t fileBytes) {
    uint64_t needed = 0;
    for (const TDeclaredPicture& picture : pictures) {
        if (!picture.Damage.empty()) {
            return picture.Damage;
        }
        needed = SaturatingAdd(needed, picture.MinBytes);
    }
    if (needed <= fileBytes) {
        return std::nullopt;
    }
    const std::string bytes = std::to_string(fileBytes) + " bytes";
    if (pictures.size() == 1) {
        return "it claims " + std::to_string(pictures.front().Width) + " x " +
               std::to_string(pictures.front().Height) + " pixels, more than its " + bytes +
               " can hold";
    }
    return "its " + std::to_string(pictures.size()) + " pictures claim more pixels than its " +
           bytes + " can hold";
}

}  // namespace kn
