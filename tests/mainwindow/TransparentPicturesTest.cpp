// Pictures with transparent and half-transparent areas, from a PNG file, a TIFF file and the
// clipboard, leave the editor as JPEG images that show them laid over white, from every writer:
// Save Notebook, Create EXE and Save All Images. ImageMagick reads the pixels back.
#include <QImage>
#include <array>
#include <sstream>

#include "tests/mainwindow/EveryWriterFixture.h"
#include "tests/support/CommandOutput.h"

namespace kn::test {
namespace {

constexpr const char* kConvert = "/usr/bin/convert-im6.q16";
constexpr int kBlock = 16;

struct Rgba {
    int r, g, b, a;
};

// The picture: blocks of 16 x 16 pixels side by side, each of one colour and alpha, and what
// each looks like on white. The colour under a transparent pixel is not white.
struct Block {
    const char* what;
    Rgba pixel;
    std::array<int, 3> onWhite;
};
constexpr Block kBlocks[] = {
    {"opaque red", {200, 40, 40, 255}, {200, 40, 40}},
    {"half transparent blue", {20, 60, 230, 128}, {137, 157, 242}},
    {"a quarter of dark grey", {40, 40, 40, 64}, {201, 201, 201}},
    {"transparent over green", {0, 160, 0, 0}, {255, 255, 255}},
};
constexpr int kWidth = kBlock * static_cast<int>(std::size(kBlocks));

std::string RawRgba() {
    std::string raw;
    for (int y = 0; y < kBlock; ++y)
        for (const Block& block : kBlocks)
            for (int x = 0; x < kBlock; ++x)
                raw += {char(block.pixel.r), char(block.pixel.g), char(block.pixel.b),
                        char(block.pixel.a)};
    return raw;
}

// A picture as ImageMagick reads it: width, height and RGB bytes.
struct Pixels {
    int width = 0, height = 0;
    std::string rgb;
    std::array<int, 3> At(int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * width + x) * 3;
        return {uint8_t(rgb[at]), uint8_t(rgb[at + 1]), uint8_t(rgb[at + 2])};
    }
};

Pixels ReadByImageMagick(const std::string& file) {
    std::istringstream ppm(CommandOutput(std::string(kConvert) + " '" + file + "' -depth 8 ppm:-"));
    std::string magic;
    int depth = 0;
    Pixels pixels;
    ppm >> magic >> pixels.width >> pixels.height >> depth;
    ppm.get();
    pixels.rgb.assign(std::istreambuf_iterator<char>(ppm), {});
    EXPECT_EQ(magic, "P6") << file;
    EXPECT_EQ(pixels.rgb.size(), static_cast<size_t>(pixels.width) * pixels.height * 3) << file;
    return pixels;
}

class TransparentPicturesTest : public EveryWriterFixture {
protected:
    // The JPEG file's picture shows every block as it looks on white, at the block's centre;
    // `scale` is the picture's width over the source's.
    void ExpectOnWhite(const std::string& jpeg, const std::string& what, double scale = 1) {
        const std::string file = dir.File("check.jpg");
        WriteFileBytes(file, jpeg);
        const Pixels pixels = ReadByImageMagick(file);
        ASSERT_EQ(pixels.width, static_cast<int>(kWidth * scale)) << what;
        ASSERT_EQ(pixels.height, static_cast<int>(kBlock * scale)) << what;
        for (size_t i = 0; i < std::size(kBlocks); ++i) {
            const int x = static_cast<int>((kBlock * i + kBlock / 2) * scale);
            const std::array<int, 3> seen = pixels.At(x, pixels.height / 2);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(seen[c], kBlocks[i].onWhite[c], 8)
                    << what << ", " << kBlocks[i].what << ", channel " << c;
        }
    }
};

TEST_F(TransparentPicturesTest, EveryWriterLaysThePictureOverWhite) {
    const std::string raw = dir.File("picture.rgba");
    WriteFileBytes(raw, RawRgba());
    const std::string png = dir.File("transparent.png"), tiff = dir.File("transparent.tif");
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kBlock);
    for (const std::string& file : {png, tiff})
        ASSERT_EQ(CommandOutput(std::string(kConvert) + " -size " + size + " -depth 8 rgba:'" +
                                raw + "' '" + file + "' 2>&1"),
                  "");
    Add({png, tiff});
    const std::string rgba = RawRgba();
    const QImage clipboard = QImage(reinterpret_cast<const uchar*>(rgba.data()), kWidth, kBlock,
                                    kWidth * 4, QImage::Format_RGBA8888)
                                 .copy();
    RunGuarded([&] { form().PasteImage(clipboard); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    ASSERT_EQ(store().Count(), 3);
    const char* const sources[] = {"PNG file", "TIFF file", "clipboard"};

    for (const auto& [writer, images] : EveryWriter("transparent")) {
        ASSERT_EQ(images.size(), std::size(sources)) << writer;
        for (size_t i = 0; i < images.size(); ++i)
            ExpectOnWhite(images[i], writer + ", " + sources[i]);
        // The pasted picture's EXIF thumbnail, 160 pixels wide, was made from it with its alpha.
        const std::string pasted = dir.File("pasted.jpg");
        WriteFileBytes(pasted, images[2]);
        ExpectOnWhite(CommandOutput("exiftool -b -ThumbnailImage '" + pasted + "'"),
                      writer + ", the clipboard picture's EXIF thumbnail", 160.0 / kWidth);
    }
}

}  // namespace
}  // namespace kn::test
