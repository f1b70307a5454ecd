#pragma once

// Image files made to hurt a decoder: headers that claim far more than their bytes hold, and
// valid pictures whose decodes would take gigabytes or minutes. Small enough to write in a test.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/probe/JpegLayout.h"
#include "tests/metadata/JpegTestFiles.h"

namespace kn::test {

// The side most of these pictures claim: 196 million pixels, within the pixel cap.
inline constexpr uint32_t kSide = 14000;

inline void PutLe(std::string& s, size_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        s[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

inline void PutBe(std::string& s, size_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        s[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * (size - 1 - i))) & 0xFF);
    }
}

inline std::string Bmp(uint32_t compression, int bits, size_t total) {
    std::string h(total, '\0');
    h[0] = 'B';
    h[1] = 'M';
    PutLe(h, 2, total, 4);
    PutLe(h, 10, 54, 4);
    PutLe(h, 14, 40, 4);
    PutLe(h, 18, kSide, 4);
    PutLe(h, 22, kSide, 4);
    PutLe(h, 26, 1, 2);
    PutLe(h, 28, static_cast<uint64_t>(bits), 2);
    PutLe(h, 30, compression, 4);
    if (compression == 1) {
        h[total - 2] = 0;  // end of bitmap at once
        h[total - 1] = 1;
    }
    return h;
}

inline std::string Chunk(const std::string& body) {
    std::string out(4, '\0');
    PutBe(out, 0, body.size() - 4, 4);
    out += body;
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
    std::string tail(4, '\0');
    PutBe(tail, 0, crc, 4);
    return out + tail;
}

// An RGB PNG of the given size whose image data is an empty zlib stream.
inline std::string Png(uint32_t side) {
    std::string ihdr("IHDR", 4);
    ihdr += std::string(13, '\0');
    PutBe(ihdr, 4, side, 4);
    PutBe(ihdr, 8, side, 4);
    ihdr[12] = 8;
    ihdr[13] = 2;
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk(ihdr) +
           Chunk(std::string("IDAT\x78\x9c\x03\x00\x00\x00\x00\x01", 12)) +
           Chunk(std::string("IEND", 4));
}

// A GIF whose canvas is huge and whose only frame is one pixel.
inline std::string Gif() {
    std::string g = "GIF89a";
    g += std::string(7, '\0');
    PutLe(g, 6, kSide, 2);
    PutLe(g, 8, kSide, 2);
    std::string frame(10, '\0');
    frame[0] = 0x2C;
    PutLe(frame, 5, 1, 2);
    PutLe(frame, 7, 1, 2);
    return g + frame + std::string("\x02\x02\x44\x01\x00\x3B", 6);
}

inline std::string Ico(const std::vector<std::string>& pictures) {
    std::string ico(6 + 16 * pictures.size(), '\0');
    PutLe(ico, 2, 1, 2);
    PutLe(ico, 4, pictures.size(), 2);
    for (size_t i = 0; i < pictures.size(); ++i) {
        PutLe(ico, 6 + 16 * i + 8, pictures[i].size(), 4);
        PutLe(ico, 6 + 16 * i + 12, ico.size(), 4);
        ico += pictures[i];
    }
    // The directory's offsets count from the file's start: fix them now that all is laid out.
    size_t offset = 6 + 16 * pictures.size();
    for (size_t i = 0; i < pictures.size(); ++i) {
        PutLe(ico, 6 + 16 * i + 12, offset, 4);
        offset += pictures[i].size();
    }
    return ico;
}

// A little-endian TIFF with one page per side, RGB, 8 bits, the given compression, no strips.
inline std::string Tiff(const std::vector<uint32_t>& sides, uint16_t compression) {
    std::string t = "II*";
    t += std::string(5, '\0');
    PutLe(t, 4, 8, 4);
    for (size_t page = 0; page < sides.size(); ++page) {
        const uint16_t tags[][3] = {
            {256, 4, 0}, {257, 4, 0}, {258, 3, 8}, {259, 3, compression}, {277, 3, 3}};
        std::string ifd(2 + 12 * 5 + 4, '\0');
        PutLe(ifd, 0, 5, 2);
        for (size_t i = 0; i < 5; ++i) {
            PutLe(ifd, 2 + 12 * i, tags[i][0], 2);
            PutLe(ifd, 4 + 12 * i, tags[i][1], 2);
            PutLe(ifd, 6 + 12 * i, 1, 4);
            PutLe(ifd, 10 + 12 * i, i < 2 ? sides[page] : tags[i][2], i < 2 ? 4 : 2);
        }
        const bool last = page + 1 == sides.size();
        PutLe(ifd, 2 + 12 * 5, last ? 0 : t.size() + ifd.size(), 4);
        t += ifd;
    }
    return t;
}

inline std::string Psd() {
    std::string p = "8BPS";
    p += std::string(22 + 12 + 2 + 64, '\0');
    PutBe(p, 4, 1, 2);
    PutBe(p, 12, 3, 2);
    PutBe(p, 14, kSide, 4);
    PutBe(p, 18, kSide, 4);
    PutBe(p, 22, 8, 2);
    PutBe(p, 24, 3, 2);
    return p;
}

inline std::string Tga(int type) {
    std::string h(18 + 64, '\0');
    h[2] = static_cast<char>(type);
    PutLe(h, 12, kSide, 2);
    PutLe(h, 14, kSide, 2);
    h[16] = 24;
    return h;
}

inline std::string Pcx() {
    std::string h(128 + 64, '\0');
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    PutLe(h, 8, kSide - 1, 2);
    PutLe(h, 10, kSide - 1, 2);
    h[65] = 3;
    PutLe(h, 66, kSide, 2);
    return h;
}

// A JPEG 2000 code stream of one 8-bit component: its size and tile size segment, a coding
// style segment of five decomposition levels and one layer, and its end; no tile.
inline std::string Jpeg2000(uint32_t side, uint32_t tile) {
    std::string j("\xFF\x4F\xFF\x51", 4);
    j += std::string(41, '\0');
    PutBe(j, 4, 41, 2);
    PutBe(j, 8, side, 4);
    PutBe(j, 12, side, 4);
    PutBe(j, 24, tile, 4);
    PutBe(j, 28, tile, 4);
    PutBe(j, 40, 1, 2);
    j[42] = 7;
    j[43] = 1;
    j[44] = 1;
    std::string cod("\xFF\x52\x00\x0C\x00\x00\x00\x01\x00\x05\x04\x04\x00\x00", 14);
    return j + cod + std::string(40, '\0') + std::string("\xFF\xD9", 2);
}

// A GIF of `frames` frames on a canvas of side x side: the first paints the whole canvas, each
// of the others one pixel. Its LZW data hold only literal codes of nine bits, a clear code
// before the table would widen them.
inline std::string AnimatedGif(uint32_t side, int frames) {
    std::string g = "GIF89a";
    g += std::string(7, '\0');
    PutLe(g, 6, side, 2);
    PutLe(g, 8, side, 2);
    g[10] = static_cast<char>(0x80 | 7);  // a global table of 256 colours
    g += std::string(3 * 256, '\x40');
    const auto frame = [&](uint32_t left, uint32_t width, uint32_t height) {
        std::string d(10, '\0');
        d[0] = 0x2C;
        PutLe(d, 1, left, 2);
        PutLe(d, 5, width, 2);
        PutLe(d, 7, height, 2);
        g += d;
        g += '\x08';
        std::string data;
        uint32_t bits = 0;
        int held = 0;
        const auto code = [&](uint32_t c) {
            bits |= c << held;
            held += 9;
            while (held >= 8) {
                data += static_cast<char>(bits & 0xFF);
                bits >>= 8;
                held -= 8;
            }
        };
        const uint64_t pixels = uint64_t{width} * height;
        for (uint64_t i = 0; i < pixels; ++i) {
            if (i % 250 == 0) {
                code(256);
            }
            code(static_cast<uint32_t>(i % 7));
        }
        code(257);
        if (held > 0) {
            data += static_cast<char>(bits & 0xFF);
        }
        for (size_t at = 0; at < data.size(); at += 255) {
            const size_t n = std::min<size_t>(255, data.size() - at);
            g += static_cast<char>(n);
            g += data.substr(at, n);
        }
        g += '\0';
    };
    frame(0, side, side);
    for (int i = 1; i < frames; ++i) {
        frame(static_cast<uint32_t>(i) % side, 1, 1);
    }
    return g + ";";
}

// A valid 8-bit RLE BMP of side x side pixels of one colour: each row runs of 255 pixels, then
// the end of the row.
inline std::string RleBmp(uint32_t side) {
    std::string row;
    for (uint32_t done = 0; done < side; done += 255) {
        row += static_cast<char>(std::min<uint32_t>(255, side - done));
        row += '\x01';
    }
    row += std::string("\x00\x00", 2);
    std::string pixels;
    for (uint32_t y = 0; y < side; ++y) {
        pixels += row;
    }
    pixels += std::string("\x00\x01", 2);
    std::string h(54 + 1024, '\0');
    h[0] = 'B';
    h[1] = 'M';
    PutLe(h, 2, h.size() + pixels.size(), 4);
    PutLe(h, 10, h.size(), 4);
    PutLe(h, 14, 40, 4);
    PutLe(h, 18, side, 4);
    PutLe(h, 22, side, 4);
    PutLe(h, 26, 1, 2);
    PutLe(h, 28, 8, 2);
    PutLe(h, 30, 1, 4);
    PutLe(h, 34, pixels.size(), 4);
    PutLe(h, 46, 256, 4);
    return h + pixels;
}

// A valid 16-bit RGB PNG of side x side black pixels, its rows deflated one at a time.
inline std::string DeepPng(uint32_t side) {
    std::string ihdr("IHDR", 4);
    ihdr += std::string(13, '\0');
    PutBe(ihdr, 4, side, 4);
    PutBe(ihdr, 8, side, 4);
    ihdr[12] = 16;
    ihdr[13] = 2;
    z_stream z{};
    deflateInit(&z, 9);
    const std::string row(1 + size_t{side} * 6, '\0');
    std::string idat("IDAT", 4);
    std::vector<unsigned char> out(1 << 16);
    for (uint32_t y = 0; y <= side; ++y) {
        const bool last = y == side;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        int status = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk(ihdr) + Chunk(idat) +
           Chunk(std::string("IEND", 4));
}

// A 16 x 16 RGB PNG that carries `chunks` zTXt chunks, each `textBytes` of text deflated into
// a few kilobytes: a reader that keeps the texts holds chunks x textBytes.
inline std::string PngWithTexts(int chunks, size_t textBytes) {
    std::string ihdr("IHDR", 4);
    ihdr += std::string(13, '\0');
    PutBe(ihdr, 4, 16, 4);
    PutBe(ihdr, 8, 16, 4);
    ihdr[12] = 8;
    ihdr[13] = 2;
    const std::string rows(16 * (1 + 16 * 3), '\0');
    uLongf packedSize = compressBound(rows.size());
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(rows.data()), rows.size());
    packed.resize(packedSize);
    const std::string text(textBytes, 'a');
    uLongf textSize = compressBound(text.size());
    std::string deflated(textSize, '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &textSize,
              reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
    deflated.resize(textSize);
    const std::string ztxt = Chunk(std::string("zTXtComment\0\0", 13) + deflated);
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk(ihdr);
    for (int i = 0; i < chunks; ++i)
        png += ztxt;
    return png + Chunk("IDAT" + packed) + Chunk(std::string("IEND", 4));
}

// A progressive JPEG that claims side x side pixels, with two stray bytes (FF 00) between its
// start and its first segment, which libjpeg skips.
inline std::string JpegWithStrayStart(uint16_t side) {
    const std::string jpeg = ProgressiveClaiming(side, 0);
    return jpeg.substr(0, 2) + std::string("\xFF\x00", 2) + jpeg.substr(2);
}

// A progressive JPEG that claims side x side pixels, with the bytes its blocks need, and its
// last scan repeated until it holds as many scans as its components can use: every scan refines
// every coefficient of the picture, a long decode whatever the scale.
inline std::string ProgressiveAtScanLimit(uint16_t side, size_t padding) {
    const std::string jpeg = ProgressiveClaiming(side, padding);
    size_t scans = 0;
    for (size_t at = jpeg.find("\xFF\xDA"); at != std::string::npos;
         at = jpeg.find("\xFF\xDA", at + 2))
        ++scans;
    const size_t last = jpeg.rfind("\xFF\xDA");
    const std::string scan = jpeg.substr(last, jpeg.size() - 2 - last);
    std::string out = jpeg.substr(0, jpeg.size() - 2);
    for (int n = static_cast<int>(scans); n < JpegScanLimit(3); ++n)
        out += scan;
    return out + std::string("\xFF\xD9", 2);
}

}  // namespace kn::test
