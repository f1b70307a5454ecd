/*
 * Checks the EXIF replacement on JPEG bytes and on files. The stream copy writes one new EXIF APP1
 * segment directly after the first APP0 or APP1 segment, drops every other APP1 whose payload
 * begins with the EXIF name, and copies everything else as it stands. Record supplies the
 * parameters and the exact payload the copy must write. CodedPart supplies tables, frame, scan and
 * end of image, so each case is assembled from segment strings and compared byte for byte. The
 * file tests add that the file on disk changes only when the copy succeeds.
 */
#include "metadata/JpegExifReplace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metadata/ExifBlock.h"
#include "platform/base/Error.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::Bytes;
using test::ExifPayload;
using test::Gradient;
using test::Jfif;
using test::PlainJpeg;
using test::Segment;
using test::SegmentBytes;
using test::Text;
using test::Xmp;

// The record whose EXIF goes in, and its block as the replacement writes it.
struct Record {
    TImageParams params;
    // Cases compare against SegmentBytes of this block, so the replacement must write exactly what
    // BuildExifBlock produces for these parameters.
    std::string block;
    Record() {
        params.HasExif = true;
        params.Make = "NewMake";
        params.SetOrientation(8);
        params.SetXResolution(240);
        params.SetYResolution(240);
        params.ResolutionUnit = 2;
        std::vector<uint8_t> b;
        // A failed build is reported but the test goes on, and every later comparison then fails
        // against the partial block.
        EXPECT_TRUE(BuildExifBlock(params, b, true));
        block = Text(b);
    }
};

// The coded part of a small picture: its tables, frame, scan and end of image.
std::string CodedPart() {
    const std::vector<uint8_t> jpeg = PlainJpeg(Gradient(16, 16));
    std::string out;
    // Starts past the two start-of-image bytes and skips each APPn segment, marker byte E0 to EF.
    // A segment's 16-bit big-endian length counts its own two length bytes but not the marker, so
    // p advances 2 + length: an APP0 of length 16 at offset 2 moves p to 20.
    size_t p = 2;
    // Stops at the first marker outside APPn, a table or frame in an encoded file; the p + 4 guard
    // keeps both length bytes inside the data. jpeg[p] itself is not checked to be FF.
    while (p + 4 <= jpeg.size() && jpeg[p + 1] >= 0xE0 && jpeg[p + 1] <= 0xEF) {
        p += 2 + (size_t{jpeg[p + 2]} << 8 | jpeg[p + 3]);
    }
    return std::string(jpeg.begin() + p, jpeg.end());
}

TEST(JpegExifReplaceTest, NewExifStandsAfterTheFirstApp0OrApp1) {
    Record r;
    const std::string coded = CodedPart();
    const std::string soi = "\xFF\xD8";
    const std::string app0 = SegmentBytes({0xE0, Jfif(1, 72, 72)});
    const std::string oldExif = SegmentBytes({0xE1, ExifPayload(1, 72, 1, 2)});
    // Starts with the EXIF name but has X where EXIF has its NUL; the expected output shows the
    // copy drops it all the same.
    const std::string oddExif = SegmentBytes({0xE1, "ExifXX some other thing"});
    const std::string xmp = SegmentBytes({0xE1, Xmp("<x/>")});
    const std::string com = SegmentBytes({0xFE, "note"});
    // The only EXIF segment any successful output may contain, however many EXIF segments the
    // input held.
    const std::string newExif = SegmentBytes({0xE1, r.block});
    // Holds FF followed by a byte that is no marker, so an exact copy shows nothing after the end
    // of image is parsed.
    const std::string trailing = "trailing bytes \xFF\x12 after the end";
    struct Case {
        const char* what;
        std::string in;
        bool result;
        std::string out;
    };
    // In the short-APP1 case the length 4 leaves two payload bytes, too few for the name, so the
    // segment stays and the bytes after it are copied. In the last case the comment declares
    // length 6 but only two of its four payload bytes exist, so the call returns false and out
    // holds what was written before, new EXIF included.
    const Case cases[] = {
        {"JFIF then EXIF", soi + app0 + oldExif + coded, true, soi + app0 + newExif + coded},
        {"EXIF then XMP", soi + oldExif + xmp + coded, true, soi + newExif + xmp + coded},
        {"XMP then EXIF", soi + xmp + oldExif + coded, true, soi + xmp + newExif + coded},
        {"every later EXIF dropped, whatever follows its name",
         soi + app0 + com + oldExif + oddExif + coded, true, soi + app0 + newExif + com + coded},
        {"bytes after the end of image copied", soi + app0 + coded + trailing, true,
         soi + app0 + newExif + coded + trailing},
        {"fill bytes before markers copied", soi + "\xFF\xFF" + app0 + "\xFF" + com + coded, true,
         soi + "\xFF\xFF" + app0 + newExif + "\xFF" + com + coded},
        {"fill bytes go with a dropped segment", soi + app0 + "\xFF\xFF" + oldExif + com + coded,
         true, soi + app0 + newExif + com + coded},
        {"an APP1 too short to hold \"Exif\" is copied",
         soi + app0 + std::string("\xFF\xE1\x00\x04", 4) + "Exif" + com + coded, true,
         soi + app0 + newExif + std::string("\xFF\xE1\x00\x04", 4) + "Exif" + com + coded},
        {"no APP0 or APP1: no EXIF written", soi + com + coded, false, soi + com + coded},
        {"a segment running past the end stops the copy", soi + app0 + com.substr(0, 6), false,
         soi + app0 + newExif},
    };
    // A fresh out per case; the expected text of the failing cases checks exactly how far the copy
    // got before it stopped.
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_EQ(ReplaceJpegStreamExif(Bytes(c.in), out, r.params), c.result) << c.what;
        EXPECT_EQ(Text(out), c.out) << c.what;
    }
}

TEST(JpegExifReplaceTest, ScanDataWithStuffingAndRestartsIsCopiedAsItStands) {
    Record r;
    // Entropy-coded bytes with a stuffed FF 00 and restart markers between them.
    const std::string scan = std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10) +
                             std::string("\x12\xFF\x00\x34\xFF\xD0\x56\xFF\xD7\x78\xFF\xD9", 12);
    // No tables or frame precede the scan, yet the call succeeds. The copy therefore needs none of
    // them, and FF 00, FF D0, FF D7 and FF D9 inside the entropy-coded bytes must not be taken for
    // segments.
    const std::string in = "\xFF\xD8" + SegmentBytes({0xE0, Jfif(1, 1, 1)}) + scan;
    std::vector<uint8_t> out;
    EXPECT_TRUE(ReplaceJpegStreamExif(Bytes(in), out, r.params));
    // Compares only the tail, since the new EXIF segment lengthens the front.
    EXPECT_EQ(Text(out).substr(Text(out).size() - scan.size()), scan);
}

TEST(JpegExifReplaceTest, FileIsRewrittenOnlyWhenTheCopySucceeded) {
    Record r;
    test::TempDir dir;
    const std::string coded = CodedPart();
    const std::string app0 = SegmentBytes({0xE0, Jfif(1, 72, 72)});
    struct Case {
        const char* what;
        std::string content;
        bool replaced;
    };
    const Case cases[] = {
        {"good file", "\xFF\xD8" + app0 + coded, true},
        {"bad marker", "\xFF\xD8" + app0 + "\xFF\x42" + coded, false},
        {"no APP0 or APP1", "\xFF\xD8" + coded, false},
    };
    for (const Case& c : cases) {
        // The same path serves every case and is written first, so each case starts from its own
        // content.
        const std::string path = dir.File("photo.jpg");
        test::WriteFileBytes(path, c.content);
        EXPECT_EQ(ReplaceJpegFileExif(path, r.params), c.replaced) << c.what;
        const std::string after = test::ReadFileBytes(path);
        if (!c.replaced) {
            // On failure the bytes must be identical, so the file may not be truncated or partly
            // written.
            EXPECT_EQ(after, c.content) << c.what;
            continue;
        }
        EXPECT_NE(after.find(r.block), std::string::npos) << c.what;
        // The coded data after the start of scan is unchanged.
        EXPECT_EQ(after.substr(after.size() - coded.size()), coded) << c.what;
    }
    // A missing file raises Error instead of returning false.
    EXPECT_THROW(ReplaceJpegFileExif(dir.File("missing.jpg"), r.params), Error);
}

TEST(JpegExifReplaceTest, ExifTooLargeForASegmentLeavesTheFileAlone) {
    Record r;
    // 70000 description bytes alone exceed the 65533 payload bytes that a segment's 16-bit length
    // allows, since that length counts its own two bytes; no segment can hold the block.
    r.params.ImageDescription.assign(70000, 'd');
    test::TempDir dir;
    const std::string path = dir.File("photo.jpg");
    const std::string content = "\xFF\xD8" + SegmentBytes({0xE0, Jfif(1, 72, 72)}) + CodedPart();
    test::WriteFileBytes(path, content);
    EXPECT_THROW(ReplaceJpegFileExif(path, r.params), Error);
    // The oversize block raises before the file is written, so its bytes stay as they were.
    EXPECT_EQ(test::ReadFileBytes(path), content);
}

}  // namespace
}  // namespace kn
