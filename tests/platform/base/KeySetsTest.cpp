#include "platform/base/KeySets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/base/CodePage.h"

namespace kn {
namespace {

std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | c >> 6));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xE0 | c >> 12));
        out.push_back(char(0x80 | (c >> 6 & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
    return out;
}

// The Windows-1251 bytes of a set, through the code-page converter.
std::set<unsigned char> Cp1251Bytes(const std::u32string& set) {
    std::set<unsigned char> bytes;
    for (char32_t c : set) {
        const std::optional<std::string> b = Utf8ToCp1251(Utf8Of(c));
        EXPECT_TRUE(b && b->size() == 1) << unsigned(c);
        if (b && b->size() == 1)
            bytes.insert(static_cast<unsigned char>((*b)[0]));
    }
    return bytes;
}

std::set<unsigned char> CyrillicBytes() {
    std::set<unsigned char> bytes = {0xA8, 0xB8};
    for (int b = 0xC0; b <= 0xFF; ++b)
        bytes.insert(static_cast<unsigned char>(b));
    return bytes;
}

TEST(KeySets, SizesAndCodePageBytes) {
    EXPECT_EQ(NotesKeySet().size(), 159u);
    EXPECT_EQ(NameKeySet().size(), 133u);
    EXPECT_TRUE(std::is_sorted(NotesKeySet().begin(), NotesKeySet().end()));
    EXPECT_EQ(std::adjacent_find(NotesKeySet().begin(), NotesKeySet().end()), NotesKeySet().end());
    EXPECT_EQ(std::adjacent_find(NameKeySet().begin(), NameKeySet().end()), NameKeySet().end());

    std::set<unsigned char> name;
    for (const char* ascii = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _!&?";
         *ascii; ++ascii) {
        name.insert(static_cast<unsigned char>(*ascii));
    }
    const std::set<unsigned char> cyrillic = CyrillicBytes();
    name.insert(cyrillic.begin(), cyrillic.end());
    EXPECT_EQ(Cp1251Bytes(NameKeySet()), name);

    std::set<unsigned char> notes = name;
    for (const char* sign = ".,@#$;:\\/-+*^%<>{}[]=~()\""; *sign; ++sign)
        notes.insert(static_cast<unsigned char>(*sign));
    notes.insert(0xB9);  // numero sign
    EXPECT_EQ(Cp1251Bytes(NotesKeySet()), notes);
}

TEST(KeySets, TypedCharacters) {
    const struct {
        char32_t c;
        bool notes;
        bool name;
    } cases[] = {
        {U'a', true, true},       {U'Z', true, true},        {U'7', true, true},
        {U' ', true, true},       {U'_', true, true},        {U'?', true, true},
        {U'|', false, false},     {U'\'', false, false},     {U'`', false, false},
        {U'\t', false, false},    {U'~', true, false},       {U'.', true, false},
        {U'/', true, false},      {U',', true, false},       {U'"', true, false},
        {U'\u2116', true, false}, {U'\u0436', true, true},   {U'\u0401', true, true},
        {U'\u0451', true, true},  {U'\u00E9', false, false}, {U'\u0404', false, false},
        {8, true, true},          {13, true, false},         {10, true, false},
        {0, false, false},        {27, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotesKeyAccepted(c.c), c.notes) << unsigned(c.c);
        EXPECT_EQ(NameKeyAccepted(c.c), c.name) << unsigned(c.c);
    }
}

TEST(KeySets, CommittedTextIsFilteredCharacterByCharacter) {
    EXPECT_EQ(FilterTypedText(U"a|b'c\td\u0436\u2116", NotesKeyAccepted), U"abcd\u0436\u2116");
    EXPECT_EQ(FilterTypedText(U"my.photo/\u0416 1!", NameKeyAccepted), U"myphoto\u0416 1!");
    EXPECT_EQ(FilterTypedText(U"", NameKeyAccepted), U"");
}

}  // namespace
}  // namespace kn
