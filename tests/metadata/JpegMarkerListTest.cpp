/*
 * Checks TJpegMarkerList, a list of marker-and-payload segments: appending, finding, replacing,
 * removing and copying, index-checked access, and EXIF recognition by IsExifBlock. It also checks
 * SortMarkers, which orders segments by marker, orders ICC chunks by their sequence byte and then
 * moves an EXIF payload into the first APP1 place. Seg, Fill and Contents turn a vector of test
 * segments into a list and back. Each case therefore compares the whole list at once, and a
 * failure prints every segment.
 */
#include "metadata/JpegMarkerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Error.h"

namespace kn {
namespace {

// A segment as the tests write it: its marker byte and its payload.
struct Seg {
    uint8_t marker;
    std::string payload;
    // Marker and payload bytes both count, so the sort cases also check which of two same-marker
    // segments ends up where.
    bool operator==(const Seg&) const = default;
};

// Writes the marker in hex and leaves the stream in hex mode for whatever follows.
std::ostream& operator<<(std::ostream& os, const Seg& s) {
    return os << std::hex << int{s.marker} << ":" << s.payload;
}

void Fill(TJpegMarkerList& list, const std::vector<Seg>& segs) {
    for (const Seg& s : segs) {
        // The list receives a pointer and a length, so payloads with embedded NUL bytes arrive
        // whole.
        list.AppendSegment(s.marker, reinterpret_cast<const uint8_t*>(s.payload.data()),
                           s.payload.size());
    }
}

std::vector<Seg> Contents(const TJpegMarkerList& list) {
    std::vector<Seg> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        out.push_back(
            {list.MarkerTypeOf(i),
             std::string(reinterpret_cast<const char*>(list.DataOf(i)), list.LengthOf(i))});
    }
    return out;
}

// The length is given because NUL bytes follow the name; without it the string would end after
// Exif.
const std::string kExif("Exif\0\0II*\0", 10);
const std::string kXmp = "http://ns.adobe.com/xap/1.0/";

// An ICC chunk: the 12-byte name with its NUL, the sequence number at byte 12, a chunk count of 2
// at byte 13, then data. The sort and the large-profile test read the sequence from byte 12.
std::string Icc(int sequence) {
    std::string s("ICC_PROFILE\0", 12);
    s += static_cast<char>(sequence);
    s += '\x02';
    s += "profile";
    return s;
}

TEST(JpegMarkerListTest, SortsIntoWritingOrder) {
    const Seg app0{0xE0, "JFXX"}, exif{0xE1, kExif}, xmp{0xE1, kXmp}, com{0xFE, "note"};
    const Seg icc1{0xE2, Icc(1)}, icc2{0xE2, Icc(2)}, app13{0xED, "Photoshop 3.0"};
    const Seg c1{0xFE, "c1"}, c2{0xFE, "c2"}, c3{0xFE, "c3"}, c4{0xFE, "c4"};
    // An ICC chunk of exactly 13 bytes carries no sequence the sort may use.
    const Seg shortIcc{0xE2, std::string("ICC_PROFILE\0\x01", 13)};
    // An APP2 without the ICC name. Like the 13-byte chunk, it compares equal to an ICC chunk, so
    // the pair comes out reversed just as two equal comments do.
    const Seg otherApp2{0xE2, "FPXR"};
    // The expected orders pin down how equal segments move: two equal comments come out reversed
    // and four come out as c3 c4 c1 c2. The sort is not stable, and a change to its partitioning
    // breaks these cases even if the markers still end up in order.
    struct Case {
        const char* what;
        std::vector<Seg> in, out;
    } cases[] = {
        {"empty", {}, {}},
        {"one", {com}, {com}},
        {"mixed", {com, xmp, app0, exif}, {app0, exif, xmp, com}},
        {"exif already first", {exif, xmp}, {exif, xmp}},
        {"two equal", {c1, c2}, {c2, c1}},
        {"three equal", {c1, c2, c3}, {c3, c2, c1}},
        {"four equal", {c1, c2, c3, c4}, {c3, c4, c1, c2}},
        {"icc before app13", {icc1, app13, exif, xmp}, {exif, xmp, icc1, app13}},
        {"icc by sequence", {icc2, icc1}, {icc1, icc2}},
        {"13-byte icc compares equal", {shortIcc, icc2}, {icc2, shortIcc}},
        {"foreign app2 compares equal", {icc1, otherApp2}, {otherApp2, icc1}},
        // The quicksort gives exifX, exif, xmp; the EXIF pass then exchanges the later EXIF
        // segment into the first APP1 place.
        {"several exif",
         {xmp, exif, Seg{0xE1, std::string("Exif\0X", 6)}},
         {exif, Seg{0xE1, std::string("Exif\0X", 6)}, xmp}},
    };
    for (const Case& c : cases) {
        TJpegMarkerList list;
        Fill(list, c.in);
        list.SortMarkers();
        EXPECT_EQ(Contents(list), c.out) << c.what;
    }
}

TEST(JpegMarkerListTest, SortOfManySegmentsOrdersMarkersAndIccChunks) {
    TJpegMarkerList list;
    std::vector<Seg> in;
    for (int i = 0; i < 500; ++i) {
        // 7919 leaves 4 when divided by 5, so kind runs 0, 4, 3, 2, 1 for i = 0 to 4 and then
        // repeats; each of the five kinds gets 100 segments.
        const int kind = (i * 7919) % 5;
        // Only multiples of 5 reach here, so the sequences run 250, 245 and so on down to 5, and
        // then again from 250 at i = 250: descending, each value twice.
        if (kind == 0)
            in.push_back({0xE2, Icc(250 - (i % 250))});
        if (kind == 1)
            in.push_back({0xFE, "c"});
        if (kind == 2)
            in.push_back({0xE1, kXmp});
        // Spreads one-byte payloads over all sixteen APPn markers, among them APP1 and APP2
        // segments that are neither EXIF, XMP nor ICC.
        if (kind == 3)
            in.push_back({static_cast<uint8_t>(0xE0 + i % 16), "x"});
        if (kind == 4)
            in.push_back({0xE2, "FPXR"});
    }
    // The EXIF segment comes last, behind 100 XMP segments, so the EXIF pass must carry it to the
    // first APP1 place.
    in.push_back({0xE1, kExif});
    Fill(list, in);
    list.SortMarkers();
    const std::vector<Seg> out = Contents(list);
    ASSERT_EQ(out.size(), in.size());
    // Only marker order is checked here; the order of ICC chunks is left to the next test.
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_LE(out[i - 1].marker, out[i].marker) << i;
    // FindMarkerType gives the first index holding the marker, so this checks that the first APP1
    // holds the EXIF payload.
    EXPECT_EQ(out[static_cast<size_t>(list.FindMarkerType(0xE1))].payload, kExif);
}

TEST(JpegMarkerListTest, SortsTheChunksOfALargeProfile) {
    TJpegMarkerList list;
    std::vector<Seg> in;
    for (int i = 0; i < 200; ++i)
        in.push_back({0xE2, Icc(1 + (i * 73) % 200)});
    in.push_back({0xE1, kExif});
    in.push_back({0xE0, "JFXX"});
    Fill(list, in);
    list.SortMarkers();
    // 200 chunks plus the EXIF and APP0 segments.
    ASSERT_EQ(list.Count(), 202);
    EXPECT_EQ(list.MarkerTypeOf(0), 0xE0);
    EXPECT_EQ(list.MarkerTypeOf(1), 0xE1);
    for (int32_t i = 2; i < list.Count(); ++i)
        EXPECT_EQ(list.DataOf(i)[12], i - 1) << i;
}

TEST(JpegMarkerListTest, RecognisesExifBlocks) {
    // The cases give the rule: at least five bytes, the letters Exif in that case, then a NUL. The
    // literal for ExifX stops at its own NUL, giving five bytes whose fifth is X.
    struct Case {
        std::string payload;
        bool exif;
    } cases[] = {
        {std::string("Exif\0\0", 6), true},
        {std::string("Exif\0X", 6), true},  // the sixth byte is not looked at
        {std::string("Exif\0", 5), true},
        {"ExifX\0", false},
        {"Exif", false},
        {"", false},
        {"exif", false},
        {kXmp, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsExifBlock(reinterpret_cast<const uint8_t*>(c.payload.data()), c.payload.size()),
                  c.exif)
            << c.payload;
    }
    // A null pointer with length zero is refused.
    EXPECT_FALSE(IsExifBlock(nullptr, 0));
}

TEST(JpegMarkerListTest, HoldsFindsReplacesAndRemovesSegments) {
    TJpegMarkerList list;
    // -1 means no segment has the marker, on an empty list too.
    EXPECT_EQ(list.FindMarkerType(0xED), -1);
    Fill(list, {{0xE0, "a"}, {0xED, "first"}, {0xED, "second"}, {0xFE, ""}});
    // Two APP13 segments exist; the index of the first is returned.
    EXPECT_EQ(list.FindMarkerType(0xED), 1);
    EXPECT_EQ(list.FindMarkerType(0xE5), -1);
    EXPECT_EQ(list.LengthOf(3), 0u);

    // Replacing changes the marker as well, from ED to EE.
    list.ReplaceMarker(1, 0xEE, reinterpret_cast<const uint8_t*>("new"), 3);
    // A payload that lies in the segment it replaces.
    list.ReplaceMarker(2, 0xED, list.DataOf(2) + 1, 5);
    // Removing index 0 shifts the rest down by one. The econd payload shows the replace read its
    // five bytes out of segment 2 while replacing that same segment.
    list.RemoveSegment(0);
    EXPECT_EQ(Contents(list), (std::vector<Seg>{{0xEE, "new"}, {0xED, "econd"}, {0xFE, ""}}));

    // A payload longer than one segment can carry is held whole, never cut to 16 bits.
    const std::vector<uint8_t> big(70000, 0x55);
    // Appended at index 3, after the three segments left.
    list.AppendSegment(0xE2, big.data(), big.size());
    EXPECT_EQ(list.LengthOf(3), big.size());

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(JpegMarkerListTest, BadIndexRaisesAndChangesNothing) {
    TJpegMarkerList list;
    // Valid indices are 0 and 1; each call below uses -1, 2 or 5 and must raise Error.
    Fill(list, {{0xE1, "a"}, {0xE2, "b"}});
    const auto before = Contents(list);
    EXPECT_THROW(list.DataOf(2), Error);
    EXPECT_THROW(list.MarkerTypeOf(-1), Error);
    EXPECT_THROW(list.LengthOf(2), Error);
    EXPECT_THROW(list.RemoveSegment(2), Error);
    EXPECT_THROW(list.ReplaceMarker(-1, 0xE0, nullptr, 0), Error);
    // The second index is checked as well, the first being valid here.
    EXPECT_THROW(list.SwapMarkers(0, 2), Error);
    EXPECT_THROW(list.CompareMarkers(5, 0), Error);
    // None of the failed calls changed a segment.
    EXPECT_EQ(Contents(list), before);
}

TEST(JpegMarkerListTest, CopiesAreIndependentAndNotDoubled) {
    TJpegMarkerList source, copy;
    Fill(source, {{0xE1, kExif}, {0xFE, "c"}});
    // copy starts with a segment of its own, which the copy must not keep.
    Fill(copy, {{0xE0, "old"}});
    copy.CopyMarkersFrom(&source);
    // A second copy from the same source still gives two segments, so copying replaces the
    // contents instead of appending.
    copy.CopyMarkersFrom(&source);
    EXPECT_EQ(Contents(copy), Contents(source));
    // A null source leaves the list as it was.
    copy.CopyMarkersFrom(nullptr);
    EXPECT_EQ(copy.Count(), 2);
    copy.RemoveSegment(0);
    EXPECT_EQ(source.Count(), 2);
    // After the removal, copy's comment sits at index 0 and source's at index 1. Different
    // addresses show the payload bytes were copied, not shared.
    EXPECT_NE(copy.DataOf(0), source.DataOf(1));
}

}  // namespace
}  // namespace kn
