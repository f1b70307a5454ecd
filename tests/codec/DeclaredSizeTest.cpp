// Files whose headers claim pictures that their bytes cannot hold, or that together pass the
// pixel cap, are refused from the headers before a decoder allocates a pixel. Every size here is
// within the cap for one picture (14000 x 14000 is 196 million pixels): a decoder would take
// gigabytes for a file of a few hundred bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "codec/ImageCodec.h"
#include "metadata/ImageParams.h"
#include "platform/base/Error.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

constexpr uint32_t kSide = 14000;

void PutLe(std::string& s, size_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        s[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void PutBe(std::string& s, size_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        s[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * (size - 1 - i))) & 0xFF);
    }
}

std::string Bmp(uint32_t compression, int bits, size_t total) {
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

std::string Chunk(const std::string& body) {
    std::string out(4, '\0');
    PutBe(out, 0, body.size() - 4, 4);
    out += body;
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
    std::string tail(4, '\0');
    PutBe(tail, 0, crc, 4);
    return out + tail;
}

// An RGB PNG of the given size whose image data is an empty zlib stream.
std::string Png(uint32_t side) {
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
std::string Gif() {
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

std::string Ico(const std::vector<std::string>& pictures) {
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
std::string Tiff(const std::vector<uint32_t>& sides, uint16_t compression) {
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

std::string Psd() {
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

std::string Tga(int type) {
    std::string h(18 + 64, '\0');
    h[2] = static_cast<char>(type);
    PutLe(h, 12, kSide, 2);
    PutLe(h, 14, kSide, 2);
    h[16] = 24;
    return h;
}

std::string Pcx() {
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

// A JPEG 2000 code stream of 20000 x 20000 pixels: past the cap.
std::string Jpeg2000() {
    std::string j("\xFF\x4F\xFF\x51", 4);
    j += std::string(60, '\0');
    PutBe(j, 4, 41, 2);
    PutBe(j, 8, 20000, 4);
    PutBe(j, 12, 20000, 4);
    return j;
}

TEST(DeclaredSizeTest, HeadersClaimingWhatTheFileCannotHoldAreRefusedBeforeDecoding) {
    test::TempDir dir;
    const std::string png = Png(kSide);
    const struct {
        const char* name;
        std::string bytes;
        bool all;             // every picture of the file, as adding images asks
        const char* problem;  // what the refusal says
    } rows[] = {
        {"plain.bmp", Bmp(0, 24, 154), false, "damaged"},
        {"rle.bmp", Bmp(1, 8, 154 + 1024), false, "damaged"},
        {"empty.png", png, false, "damaged"},
        {"canvas.gif", Gif(), true, "damaged"},
        {"one.ico", Ico({png}), true, "damaged"},
        // Each picture alone is within the cap; the three together are not.
        {"three.ico", Ico({png, png, png}), true, "together are too large"},
        {"plain.tif", Tiff({kSide}, 1), false, "damaged"},
        {"pages.tif", Tiff({9000, 9000, 9000}, 5), true, "together are too large"},
        {"lzw.tif", Tiff({kSide}, 5), false, "damaged"},
        {"raw.psd", Psd(), false, "damaged"},
        {"plain.tga", Tga(2), false, "damaged"},
        {"rle.tga", Tga(10), false, "damaged"},
        {"rle.pcx", Pcx(), false, "damaged"},
        {"frame.jpg",
         test::WithFrameSize(test::Text(test::PlainJpeg(test::Gradient(12, 8))), kSide, kSide),
         false, "damaged"},
        {"huge.jp2", Jpeg2000(), false, "too large"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.File(row.name);
        test::WriteFileBytes(path, row.bytes);
        try {
            if (row.all) {
                LoadAllImagesFile(path);
            } else {
                TImageParams params;
                LoadImageFile(path, params);
            }
            ADD_FAILURE() << "loaded";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(row.problem), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace kn
