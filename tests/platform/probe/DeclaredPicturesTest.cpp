// What the probes read from headers: JPEG 2000 in both of its forms, and the coefficients and
// scans of a progressive JPEG.
#include "platform/probe/DeclaredPictures.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/probe/JpegLayout.h"
#include "tests/metadata/JpegTestFiles.h"

namespace kn {
namespace {

// Writes value big-endian in exactly size bytes and drops higher bits: Be(0x0102, 2) gives 0x01
// 0x02, and Be(0x0102, 1) gives 0x02.
std::string Be(uint64_t value, int size) {
    std::string out(static_cast<size_t>(size), '\0');
    for (int i = 0; i < size; ++i) {
        out[static_cast<size_t>(i)] = static_cast<char>((value >> (8 * (size - 1 - i))) & 0xFF);
    }
    return out;
}

// A code stream of `components` 8-bit components, tiles of `tile` pixels, five levels, one layer.
std::string CodeStream(uint32_t width, uint32_t height, uint32_t tile, int components) {
    // Size-segment fields in order: a leading 2-byte field, width, height, two zero offsets, tile
    // size twice, two zero tile offsets, the component count, then three bytes for each component.
    std::string siz = Be(0, 2) + Be(width, 4) + Be(height, 4) + Be(0, 4) + Be(0, 4) + Be(tile, 4) +
                      Be(tile, 4) + Be(0, 4) + Be(0, 4) + Be(static_cast<uint64_t>(components), 2);
    for (int c = 0; c < components; ++c) {
        siz += std::string("\x07\x01\x01", 3);
    }
    const std::string cod("\x00\x00\x00\x01\x00\x05\x04\x04\x00\x00", 10);
    // Each segment's length counts its own two length bytes, hence the + 2; the segments sit
    // between fixed opening and closing markers.
    return std::string("\xFF\x4F\xFF\x51", 4) + Be(siz.size() + 2, 2) + siz + "\xFF\x52" +
           Be(cod.size() + 2, 2) + cod + std::string("\xFF\xD9", 2);
}

std::string Box(const char* type, const std::string& payload) {
    // A box's 4-byte length counts its 8-byte header (length and type) as well as the payload, so
    // type must be exactly four characters.
    return Be(payload.size() + 8, 4) + type + payload;
}

TEST(DeclaredPicturesTest, JpegTwoThousandIsReadFromItsCodeStreamInEitherForm) {
    const std::string stream = CodeStream(3000, 2000, 3000, 3);
    // The header box stores height before width, then the component count of 3.
    const std::string ihdr =
        Be(2000, 4) + Be(3000, 4) + Be(3, 2) + std::string("\x07\x07\x00\x00", 4);
    const std::string signature = Box("jP  ", std::string("\x0D\x0A\x87\x0A", 4));
    const std::string ftyp = Box("ftyp", "jp2 " + Be(0, 4) + "jp2 ");
    const struct {
        const char* what;
        std::string bytes;
        uint64_t width, height, minBytes;
        uint32_t samples;
    } rows[] = {
        // One tile: its header and start of data, then a packet for each component and level.
        {"a bare code stream", stream, 3000, 2000, 4 + 47 + 14 + 3 * 6, 3},
        {"tiles of one pixel", CodeStream(3000, 2000, 1, 1), 3000, 2000,
         4 + 41 + uint64_t{3000} * 2000 * (14 + 6), 1},
        {"a JP2 file", signature + ftyp + Box("jp2h", Box("ihdr", ihdr)) + Box("jp2c", stream),
         3000, 2000, 12 + 20 + 30 + 8 + 4 + 47 + 14 + 18, 3},
        {"a JP2 file whose code stream is cut off", signature + Box("jp2h", Box("ihdr", ihdr)),
         3000, 2000, 0, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(row.bytes.data()),
                                             row.bytes.size());
        // Each form must give one picture; the cut-off file still takes its size and samples from
        // the header box, with a MinBytes of 0.
        const TDeclaredPictures pictures = ProbeJpeg2000(bytes);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].Width, row.width);
        EXPECT_EQ(pictures[0].Height, row.height);
        EXPECT_EQ(pictures[0].MinBytes, row.minBytes);
        EXPECT_EQ(pictures[0].Samples, row.samples);
    }
}

TEST(DeclaredPicturesTest, AProgressiveJpegKeepsEveryCoefficientAndCountsItsScans) {
    const std::string baseline = test::Text(test::PlainJpeg(test::Gradient(64, 48)));
    const std::string progressive = test::Text(test::PlainJpeg(test::Gradient(64, 48), 2, true));
    const auto layoutOf = [](const std::string& jpeg) {
        // Dereferenced without a check, since both inputs are whole JPEGs from the test writer.
        return *ReadJpegLayout(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()));
    };
    const TJpegLayout plain = layoutOf(baseline);
    EXPECT_EQ(plain.Scans, 1);
    // A baseline frame needs no store for coefficients.
    EXPECT_EQ(plain.Frame->CodingBytes, 0u);
    // A progressive frame holds every coefficient until its last scan: 128 bytes per 8 x 8 block,
    // 64 coefficients of two bytes each.
    const TJpegLayout refined = layoutOf(progressive);
    EXPECT_GT(refined.Scans, 3);
    // The writer samples chroma at half size: 8 x 6 luma blocks, 4 x 3 of each chroma.
    EXPECT_EQ(refined.Frame->CodingBytes, (48u + 2 * 12) * 128);
    EXPECT_TRUE(refined.Frame->Damage.empty());
    // At scale 1/8 the 64 x 48 picture decodes to 8 x 6 pixels of 4 bytes, on top of the
    // coefficients.
    EXPECT_EQ(JpegDecodeBytes(*refined.Frame, 8), 8u * 6 * 4 + (48 + 2 * 12) * 128);
    // Eighths round each side up as libjpeg does: 3/8 of 64 x 48 is 24 x 18, 5/8 is 40 x 30.
    EXPECT_EQ(JpegDecodeBytesAtEighths(*refined.Frame, 3), 24u * 18 * 4 + (48 + 2 * 12) * 128);
    EXPECT_EQ(JpegDecodeBytesAtEighths(*refined.Frame, 5), 40u * 30 * 4 + (48 + 2 * 12) * 128);
    // Eighths count up to full size while the plain form divides: 8/8 matches divisor 1, and 1/8
    // matches divisor 8.
    EXPECT_EQ(JpegDecodeBytesAtEighths(*refined.Frame, 8), JpegDecodeBytes(*refined.Frame, 1));
    EXPECT_EQ(JpegDecodeBytesAtEighths(*refined.Frame, 1), JpegDecodeBytes(*refined.Frame, 8));

    // A file with more scans than JpegScanLimit(3) still gets a layout, but the excess is recorded
    // in Damage.
    const TJpegLayout flooded = layoutOf(test::ProgressiveWithScans(JpegScanLimit(3)));
    EXPECT_GT(flooded.Scans, JpegScanLimit(3));
    EXPECT_NE(flooded.Frame->Damage.find("scans, more than its 3 components can use"),
              std::string::npos);
}

}  // namespace
}  // namespace kn
