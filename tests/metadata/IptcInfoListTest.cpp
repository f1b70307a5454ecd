/*
 * Tests TIPTCInfoList in both block forms it builds and parses: with a Photoshop APP13 header and
 * an 8BIM 0x0404 resource, or headerless, starting with a record version dataset. Each dataset is
 * marker 0x1C, record, dataset, a two-byte length, or 0x8004 plus a four-byte length for long
 * data, then the bytes. The tests check byte layouts, tolerance of damaged or cut-off input,
 * identical rebuilt blocks, how ParseBlock, AddText, AddBytes, Clear and CopyItemsFrom set
 * UserChanged, and the accessors' range checks.
 */
#include "metadata/IptcInfoList.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/base/Error.h"

namespace kn {
namespace {

using Bytes = std::vector<uint8_t>;

// A string_view keeps embedded zero bytes when built with an explicit length.
Bytes B(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The 26-byte APP13 header with the given data size.
Bytes Header(uint32_t size) {
    // The data size is big-endian and covers the datasets without the pad byte: Header(8) ends in
    // 00 00 00 08.
    Bytes h = Cat({B(std::string_view("Photoshop 3.0\0", 14)),
                   B("8BIM"),
                   {0x04, 0x04, 0, 0},
                   {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)}});
    return h;
}

using Item = std::tuple<int32_t, int32_t, std::string>;

// Flattens a list into (record, dataset, text) tuples, so whole lists compare with ==.
std::vector<Item> Items(const TIPTCInfoList& list) {
    std::vector<Item> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        out.emplace_back(list.RecordOf(i), list.DatasetOf(i), list.TextOf(i));
    }
    return out;
}

// Record 2, dataset 0, length 2, value 0x0002: the record version a headerless block starts with
// when the list holds none.
const Bytes kVersion = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x02};

// The data is padded with one zero byte to an even length. Header(8) gets none, Header(7) gets
// one; the headerless extended case is 7 + 9 + 0x8000 bytes, already even. Headerless blocks move
// the record version to the front; headed blocks keep the list order. Only the low byte of the
// record and dataset numbers is written, so 0x102/0x119 becomes 02/19. 0x7FFF still fits the
// two-byte length, 0x8000 needs the extended form.
TEST(IptcInfoListTest, BuildsBothBlockForms) {
    const std::string big(0x8000, 'k');
    struct Case {
        const char* what;
        std::vector<Item> items;
        Bytes withHeader, withoutHeader;
    } cases[] = {
        {"empty list", {}, {}, {}},
        {"one text",
         {{2, 120, "abc"}},
         Cat({Header(8), {0x1C, 0x02, 0x78, 0x00, 0x03}, B("abc")}),
         Cat({kVersion, {0x1C, 0x02, 0x78, 0x00, 0x03}, B("abc"), {0}})},
        {"empty items are skipped, the record version is kept",
         {{2, 5, ""}, {2, 0, std::string("\0\x04", 2)}},
         Cat({Header(7), {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04}, {0}}),
         Cat({{0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04}, {0}})},
        {"the record version in its place",
         {{1, 90, "\x1B%G"}, {2, 0, std::string("\0\x04", 2)}, {2, 5, "n"}},
         Cat({Header(21),
              {0x1C, 0x01, 0x5A, 0x00, 0x03, 0x1B, '%', 'G'},
              {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04},
              {0x1C, 0x02, 0x05, 0x00, 0x01, 'n'},
              {0}}),
         Cat({{0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04},
              {0x1C, 0x01, 0x5A, 0x00, 0x03, 0x1B, '%', 'G'},
              {0x1C, 0x02, 0x05, 0x00, 0x01, 'n'},
              {0}})},
        {"only the low byte of the numbers",
         {{0x102, 0x119, "ab"}},
         Cat({Header(7), {0x1C, 0x02, 0x19, 0x00, 0x02}, B("ab"), {0}}),
         Cat({kVersion, {0x1C, 0x02, 0x19, 0x00, 0x02}, B("ab")})},
        {"extended length",
         {{2, 25, big}},
         Cat({Header(9 + 0x8000),
              {0x1C, 0x02, 0x19, 0x80, 0x04, 0x00, 0x00, 0x80, 0x00},
              B(big),
              {0}}),
         Cat({kVersion, {0x1C, 0x02, 0x19, 0x80, 0x04, 0x00, 0x00, 0x80, 0x00}, B(big)})},
        {"largest standard length",
         {{2, 25, big.substr(1)}},
         Cat({Header(5 + 0x7FFF), {0x1C, 0x02, 0x19, 0x7F, 0xFF}, B(big.substr(1))}),
         Cat({kVersion, {0x1C, 0x02, 0x19, 0x7F, 0xFF}, B(big.substr(1)), {0}})},
    };
    for (const Case& c : cases) {
        TIPTCInfoList list;
        for (const auto& [r, d, t] : c.items)
            list.AddText(r, d, t);
        // An empty list builds no bytes in either form, not even a header.
        EXPECT_EQ(list.BuildBlock(true), c.withHeader) << c.what;
        EXPECT_EQ(list.BuildBlock(false), c.withoutHeader) << c.what;
    }
}

TEST(IptcInfoListTest, ParsesBlocks) {
    const Bytes caption = {0x1C, 0x02, 0x78, 0x00, 0x03, 'a', 'b', 'c'};
    const Bytes keyword = {0x1C, 0x02, 0x19, 0x00, 0x02, 'k', '1'};
    // A resource whose data size holds 0x1C bytes, and one with a name.
    Bytes sized = Header(0x1C1C);
    // A resource name of length 3 made of marker bytes; with its length byte it fills 4 bytes,
    // then comes the data size 15.
    Bytes named = Cat({B(std::string_view("Photoshop 3.0\0", 14)),
                       B("8BIM"),
                       {0x04, 0x04},
                       {0x03, 0x1C, 0x1C, 0x1C},
                       {0, 0, 0, 15}});
    // Another resource in front of the IPTC one.
    Bytes twoResources = Cat({B(std::string_view("Photoshop 3.0\0", 14)),
                              B("8BIM"),
                              {0x03, 0xED, 0, 0, 0, 0, 0, 2, 0x1C, 0x1C},
                              B("8BIM"),
                              {0x04, 0x04, 0, 0, 0, 0, 0, 15}});
    struct Case {
        const char* what;
        Bytes block;
        bool result;
        std::vector<Item> items;
    } cases[] = {
        {"headed",
         Cat({Header(15), caption, keyword, {0}}),
         true,
         {{2, 120, "abc"}, {2, 25, "k1"}}},
        {"headerless",
         Cat({kVersion, caption, {0}}),
         true,
         {{2, 0, std::string("\0\x02", 2)}, {2, 120, "abc"}}},
        {"size bytes hold 0x1C",
         Cat({sized, caption, keyword}),
         true,
         {{2, 120, "abc"}, {2, 25, "k1"}}},
        {"name holds 0x1C", Cat({named, caption, keyword}), true, {{2, 120, "abc"}, {2, 25, "k1"}}},
        {"first record is 28",
         Cat({Header(8), {0x1C, 0x1C, 0x05, 0x00, 0x03}, B("xyz")}),
         true,
         {{28, 5, "xyz"}}},
        {"iptc after another resource",
         Cat({twoResources, caption, keyword}),
         true,
         {{2, 120, "abc"}, {2, 25, "k1"}}},
        {"extended length",
         Cat({kVersion, {0x1C, 0x02, 0x19, 0x80, 0x04, 0x00, 0x00, 0x00, 0x02}, B("kw"), {0}}),
         true,
         {{2, 0, std::string("\0\x02", 2)}, {2, 25, "kw"}}},
        {"empty dataset",
         Cat({kVersion, {0x1C, 0x02, 0x05, 0x00, 0x00}, caption}),
         true,
         {{2, 0, std::string("\0\x02", 2)}, {2, 5, ""}, {2, 120, "abc"}}},
        {"zero bytes inside",
         Cat({{0x1C, 0x02, 0x78, 0x00, 0x03, 'a', 0, 'c', 0}}),
         true,
         {{2, 120, std::string("a\0c", 3)}}},
        {"first dataset too long",
         Cat({Header(8), {0x1C, 0x02, 0x78, 0x00, 0x09}, B("abc")}),
         false,
         {}},
        {"damage keeps what was read",
         Cat({Header(15), caption, {0x1C, 0x02, 0x19, 0x00, 0x20}, B("k1")}),
         true,
         {{2, 120, "abc"}}},
        {"extended length past the end",
         Cat({kVersion, {0x1C, 0x02, 0x19, 0x80, 0x04, 0x7F}}),
         true,
         {{2, 0, std::string("\0\x02", 2)}}},
        {"extended length of 4 GiB",
         Cat({kVersion, {0x1C, 0x02, 0x19, 0x80, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 'x'}}),
         true,
         {{2, 0, std::string("\0\x02", 2)}}},
        {"dataset header at the very end",
         Cat({caption, {0x1C, 0x02, 0x05, 0x00, 0x00}}),
         true,
         {{2, 120, "abc"}}},
        {"no iptc resource",
         Cat({B(std::string_view("Photoshop 3.0\0", 14)), B("8BIM"), {0x03, 0xED}, caption}),
         false,
         {}},
        {"resource id cut off",
         Cat({B(std::string_view("Photoshop 3.0\0", 14)), B("8BIM\x04")}),
         false,
         {}},
        {"header only", Header(0), false, {}},
        {"no marker at all", B("plain text"), false, {}},
        {"marker run",
         Cat({{0x1C, 0x1C, 0x1C}, Bytes(caption.begin() + 1, caption.end())}),
         true,
         {{2, 120, "abc"}}},
    };
    for (const Case& c : cases) {
        TIPTCInfoList list;
        // A stale item proves every parse replaces the list, so a failed parse leaves it empty.
        list.AddText(2, 5, "stale");
        EXPECT_EQ(list.ParseBlock(c.block.data(), c.block.size()), c.result) << c.what;
        EXPECT_EQ(Items(list), c.items) << c.what;
        // No parse, successful or not, marks the list as changed by the user.
        EXPECT_FALSE(list.UserChanged()) << c.what;
    }
}

TEST(IptcInfoListTest, EveryPrefixOfABlockParsesWithinItsBytes) {
    TIPTCInfoList source;
    source.AddText(2, 120, "caption");
    source.AddText(2, 25, std::string(0x8001, 'x'));
    source.AddText(2, 80, "by-line");
    for (bool header : {true, false}) {
        const Bytes block = source.BuildBlock(header);
        // Steps by 1 near both ends, where headers and lengths get cut, and by 997 through the
        // long middle.
        for (size_t n = 0; n <= block.size(); n += (n < 64 || block.size() - n < 64) ? 1 : 997) {
            // A copy of exactly n bytes, so that the sanitizers see any read past it.
            const Bytes prefix(block.begin(), block.begin() + static_cast<ptrdiff_t>(n));
            TIPTCInfoList list;
            list.ParseBlock(prefix.data(), prefix.size());
            // The headerless form holds the added record version, so it may yield one more item.
            EXPECT_LE(list.Count(), header ? 3 : 4);
        }
    }
}

// A parse followed by a build gives the same bytes: no second record version, no extra pad, and
// the 0x8000-byte caption keeps its extended length.
TEST(IptcInfoListTest, BlocksReadBackAndDoNotGrow) {
    TIPTCInfoList source;
    source.AddText(2, 5, "Object");
    source.AddText(2, 25, "one");
    source.AddText(2, 25, "two");
    source.AddText(2, 120, std::string(0x8000, 'c'));
    source.AddText(2, 80, "\xC8\xE2\xE0\xED");  // a Windows-1251 by-line, stored as it is
    const std::vector<Item> items = Items(source);
    for (bool header : {true, false}) {
        const Bytes block = source.BuildBlock(header);
        TIPTCInfoList read;
        ASSERT_TRUE(read.ParseBlock(block.data(), block.size()));
        std::vector<Item> expected = items;
        if (!header)
            expected.insert(expected.begin(), Item{2, 0, std::string("\0\x02", 2)});
        EXPECT_EQ(Items(read), expected);
        EXPECT_EQ(read.BuildBlock(header), block);
    }
}

TEST(IptcInfoListTest, UserChangedFlagFollowsTheOperations) {
    TIPTCInfoList list;
    EXPECT_FALSE(list.UserChanged());
    const Bytes block = Cat({kVersion, {0x1C, 0x02, 0x78, 0x00, 0x01, 'a', 0}});
    ASSERT_TRUE(list.ParseBlock(block.data(), block.size()));
    EXPECT_FALSE(list.UserChanged());

    list.AddText(2, 5, "x");
    EXPECT_TRUE(list.UserChanged());
    // Parsing again clears the flag, so the check below reflects AddBytes alone.
    list.ParseBlock(block.data(), block.size());
    list.AddBytes(2, 5, 1, block.data());
    EXPECT_TRUE(list.UserChanged());
    list.ParseBlock(block.data(), block.size());
    list.Clear();
    EXPECT_TRUE(list.UserChanged());

    // A zero-length block leaves the list empty with the flag set.
    list.ParseBlock(block.data(), block.size());
    // A zero-length block returns false, yet still empties the list and sets the flag.
    EXPECT_FALSE(list.ParseBlock(block.data(), 0));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.UserChanged());

    // A copy carries the flag over: a copy of an unedited list writes its segment back as it
    // was, a copy of an edited one rebuilds it.
    TIPTCInfoList source, copy;
    source.ParseBlock(block.data(), block.size());
    ASSERT_FALSE(source.UserChanged());
    copy.AddText(2, 5, "stale");
    ASSERT_TRUE(copy.UserChanged());
    copy.CopyItemsFrom(&source);
    EXPECT_FALSE(copy.UserChanged());
    EXPECT_EQ(Items(copy), Items(source));
    source.AddText(2, 120, "edited");
    copy.CopyItemsFrom(&source);
    EXPECT_TRUE(copy.UserChanged());
    EXPECT_EQ(Items(copy), Items(source));

    TIPTCInfoList untouched;
    // A null source is ignored and leaves the flag as it was.
    untouched.CopyItemsFrom(nullptr);
    EXPECT_FALSE(untouched.UserChanged());
}

// AddText and AddBytes return the new index; FindItem gives the first match or -1. TextOf answers
// an index out of range with an empty string, while RecordOf and DatasetOf throw Error.
TEST(IptcInfoListTest, AccessorsAndLookups) {
    TIPTCInfoList list;
    EXPECT_EQ(list.AddText(2, 25, "one"), 0);
    EXPECT_EQ(list.AddText(2, 25, "two"), 1);
    // The length is given, so the embedded zero byte stays in the item: its text is 4 bytes.
    EXPECT_EQ(list.AddBytes(2, 120, 4, reinterpret_cast<const uint8_t*>("a\0bc")), 2);
    EXPECT_EQ(list.FindItem(2, 25), 0);
    EXPECT_EQ(list.FindItem(2, 26), -1);
    EXPECT_EQ(list.TextOf(2), std::string("a\0bc", 4));
    EXPECT_EQ(list.InfoOf(2).Length, 4);
    EXPECT_EQ(list.TextOf(-1), "");
    EXPECT_EQ(list.TextOf(list.Count()), "");
    EXPECT_THROW(list.RecordOf(3), Error);
    EXPECT_THROW(list.DatasetOf(-1), Error);
    // An item longer than a length field can say is refused, not cut.
    EXPECT_THROW(list.AddBytes(2, 120, size_t{1} << 31, nullptr), Error);
    // The refused AddBytes left the list unchanged.
    EXPECT_EQ(list.Count(), 3);
}

}  // namespace
}  // namespace kn
