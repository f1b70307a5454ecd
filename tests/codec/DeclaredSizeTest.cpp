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
#include "codec/Thumbnail.h"
#include "metadata/ImageParams.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/support/ChildPeak.h"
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

// A JPEG 2000 code stream of one 8-bit component: its size and tile size segment, a coding
// style segment of five decomposition levels and one layer, and its end; no tile.
std::string Jpeg2000(uint32_t side, uint32_t tile) {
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

// A small baseline JPEG claiming side x side, the bytes FF 00 standing behind its start of image.
std::string StuffedZeroAfterStart(uint32_t side) {
    const std::string jpeg =
        test::WithFrameSize(test::Text(test::PlainJpeg(test::Gradient(12, 8))), side, side);
    return jpeg.substr(0, 2) + std::string("\xFF\x00", 2) + jpeg.substr(2);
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
        // libjpeg passes over the stuffed zero behind the start of image to the frame: so must
        // the probe.
        {"stuffed-zero.jpg", StuffedZeroAfterStart(kSide), false, "damaged"},
        {"huge.jp2", Jpeg2000(20000, 20000), false, "too large"},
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

// A GIF of `frames` frames on a canvas of side x side: the first paints the whole canvas, each
// of the others one pixel. Its LZW data hold only literal codes of nine bits, a clear code
// before the table would widen them.
std::string AnimatedGif(uint32_t side, int frames) {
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
std::string RleBmp(uint32_t side) {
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
std::string DeepPng(uint32_t side) {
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

enum class Load { One, All, Thumbnail };

// Each file is loaded in a child whose decode budget is 512 MB: it is refused with its message,
// or loads, and the child's peak memory stays far below what the file claims.
TEST(DeclaredSizeTest, HostileFilesAreRefusedOrLoadedWithinTheDecodeBudget) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        Load load;
        const char* outcome;  // what the refusal says, or "loaded N"
    } rows[] = {
        {"flat.j2k", Jpeg2000(10000, 10000), Load::One, "is too large to open here: it needs "},
        {"tiles.j2k", Jpeg2000(10000, 1), Load::One, "damaged"},
        {"zstd.tif", Tiff({kSide}, 50000), Load::One, "damaged"},
        {"lzma.tif", Tiff({kSide}, 34925), Load::All, "damaged"},
        {"unknown.tif", Tiff({64}, 12345), Load::One, "compression 12345 is none we read"},
        {"scans.jpg", test::ProgressiveWithScans(600), Load::Thumbnail, "scans, more than its 3"},
        {"coefficients.jpg", test::ProgressiveClaiming(14000, 650000), Load::Thumbnail,
         "is too large to open here: it needs "},
        {"frames.gif", AnimatedGif(1000, 200), Load::All, "is too large to open here: it needs "},
        {"small-frames.gif", AnimatedGif(200, 200), Load::All, "loaded 200"},
        // Valid pictures within the pixel cap whose decodes would take gigabytes.
        {"rle.bmp", RleBmp(10000), Load::One, "is too large to open here: it needs 1145 MB."},
        {"deep.png", DeepPng(6000), Load::One, "is too large to open here: it needs 550 MB."},
        {"deep.ico", Ico({DeepPng(6000)}), Load::All,
         "is too large to open here: it needs 550 MB."},
        {"progressive.jpg", test::ProgressiveWithScans(0), Load::Thumbnail, "loaded 1"},
        {"stuffed-zero.jpg", StuffedZeroAfterStart(kSide), Load::One, "damaged"},
        {"stuffed-zero-thumbnail.jpg", StuffedZeroAfterStart(kSide), Load::Thumbnail, "damaged"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.File(row.name);
        test::WriteFileBytes(path, row.bytes);
        const test::ChildOutcome outcome = test::RunInChild([&](std::string& report) {
            SetDecodeBudgetBytes(uint64_t{512} << 20);
            try {
                size_t pictures = 1;
                TImageParams params;
                switch (row.load) {
                    case Load::One:
                        LoadImageFile(path, params);
                        break;
                    case Load::All:
                        pictures = LoadAllImagesFile(path).size();
                        break;
                    case Load::Thumbnail:
                        LoadThumbnailFile(path, 120, params);
                        break;
                }
                report = "loaded " + std::to_string(pictures);
                return 0;
            } catch (const Error& e) {
                report = e.what();
                return 1;
            }
        });
        EXPECT_LT(outcome.peakMb, 1024);
        EXPECT_NE(outcome.report.find(row.outcome), std::string::npos) << outcome.report;
        if (outcome.exitCode == 1) {
            EXPECT_NE(outcome.report.find(path), std::string::npos) << outcome.report;
        }
    }
}

// A refusal for memory says how much the file needs; what fits the budget is decoded.
TEST(DeclaredSizeTest, TheBudgetDecidesAndTheMessageNamesTheNeed) {
    test::TempDir dir;
    const std::string path = dir.File("frames.gif");
    test::WriteFileBytes(path, AnimatedGif(300, 20));
    // 20 frames kept at four bytes a pixel (7,200,000 bytes) and Qt's canvas, the frame it
    // paints and their conversion at work (1,080,000 bytes).
    SetDecodeBudgetBytes(8'279'999);
    try {
        LoadAllImagesFile(path);
        ADD_FAILURE() << "loaded";
    } catch (const TooLargeToOpen& e) {
        EXPECT_EQ(std::string(e.what()),
                  "\"" + path + "\" is too large to open here: it needs 8 MB.");
    }
    SetDecodeBudgetBytes(8'280'000);
    EXPECT_EQ(LoadAllImagesFile(path).size(), 20u);
    EXPECT_EQ(AdmittedDecodeBytes(), 0u);
    SetDecodeBudgetBytes(0);
}

// A decode that runs past the time its size allows is given up with a message naming the file:
// here every decode is given a few nanoseconds.
TEST(DeclaredSizeTest, ADecodePastItsTimeIsGivenUp) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        Load load;
    } rows[] = {
        {"progressive.jpg", test::ProgressiveWithScans(0), Load::Thumbnail},
        {"baseline.jpg", test::Text(test::PlainJpeg(test::Gradient(640, 480))), Load::One},
        {"frames.gif", AnimatedGif(64, 20), Load::All},
    };
    SetDecodeTimeScale(1e-9);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.File(row.name);
        test::WriteFileBytes(path, row.bytes);
        try {
            TImageParams params;
            switch (row.load) {
                case Load::One:
                    LoadImageFile(path, params);
                    break;
                case Load::All:
                    LoadAllImagesFile(path);
                    break;
                case Load::Thumbnail:
                    LoadThumbnailFile(path, 120, params);
                    break;
            }
            ADD_FAILURE() << "loaded";
        } catch (const TookTooLong& e) {
            EXPECT_EQ(std::string(e.what()).rfind(
                          "\"" + path + "\" took too long to open: it was given up after ", 0),
                      0u)
                << e.what();
        }
        EXPECT_EQ(AdmittedDecodeBytes(), 0u);
    }
    SetDecodeTimeScale(0);
    TImageParams params;
    EXPECT_EQ(LoadImageFile(dir.File("baseline.jpg"), params).Width(), 640);
}

}  // namespace
}  // namespace kn
