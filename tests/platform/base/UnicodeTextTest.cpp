#include "platform/base/UnicodeText.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

// UTF-8 to UTF-16 and back: every well-formed character survives, and each byte that starts no
// well-formed sequence (a stray continuation, an overlong form, a surrogate, a code point past
// U+10FFFF, a sequence cut short) is one U+FFFD of its own.
TEST(UnicodeTextTest, Utf8ToUtf16ReplacesEachBadByte) {
    const struct {
        std::string utf8;
        std::u16string wide;
        std::string back;  // the UTF-8 of `wide`
    } cases[] = {
        {"", u"", ""},
        {"Photo 1", u"Photo 1", "Photo 1"},
        {"Фото ёЁ", u"Фото ёЁ", "Фото ёЁ"},
        {"東京 \xE2\x82\xAC", u"東京 €", "東京 €"},
        {"\xF0\x9F\x98\x80!", u"\xD83D\xDE00!", "\xF0\x9F\x98\x80!"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"\x80x", u"\xFFFDx", "\xEF\xBF\xBDx"},
        {"\xC0\xAF", u"\xFFFD\xFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong "/"
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                // past U+10FFFF
        {"ok \xE6\x9D", u"ok \xFFFD\xFFFD", "ok \xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
        {"\xC3(", u"\xFFFD(", "\xEF\xBF\xBD("},                              // no continuation
        {"\xFF\xFE", u"\xFFFD\xFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.wide), c.back) << c.utf8;
        EXPECT_EQ(Utf8WithReplacements(c.utf8), c.back) << c.utf8;
        EXPECT_EQ(IsValidUtf8(c.utf8), c.utf8 == c.back) << c.utf8;
    }
}

TEST(UnicodeTextTest, Utf16ToUtf8ReplacesLoneSurrogatesAndMayStopAtZero) {
    const struct {
        std::u16string wide;
        bool stopAtZero;
        std::string utf8;
    } cases[] = {
        {u"\xD83D\xDE00", false, "\xF0\x9F\x98\x80"},
        {u"\xDBFF\xDFFF", false, "\xF4\x8F\xBF\xBF"},  // U+10FFFF
        {u"a\xD800", false, "a\xEF\xBF\xBD"},          // a high surrogate at the end
        {u"\xD800z", false, "\xEF\xBF\xBDz"},
        {u"\xDC00\xD800", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // the pair the wrong way round
        {u"\x7F\x80\x7FF\x800\xFFFF", false, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {std::u16string(u"Title\0\0", 7), true, "Title"},
        {std::u16string(u"Title\0\0", 7), false, std::string("Title\0\0", 7)},
        {std::u16string(u"\0rest", 5), true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.wide, c.stopAtZero), c.utf8);
    }
}

TEST(UnicodeTextTest, DecodesOneSequenceAtATime) {
    const std::string text = "A\xD0\xAF\xE2\x82\xAC\xF0\x9F\x98\x80\xBF";
    const struct {
        size_t at;
        char32_t c;
        size_t length;
    } cases[] = {{0, U'A', 1}, {1, U'Я', 2}, {3, U'€', 3}, {6, U'😀', 4}, {7, 0, 0}, {10, 0, 0}};
    for (const auto& c : cases) {
        const auto [code, length] = DecodeUtf8At(text, c.at);
        EXPECT_EQ(length, c.length) << c.at;
        if (length != 0) {
            EXPECT_EQ(code, c.c) << c.at;
            std::string encoded;
            AppendUtf8(encoded, code);
            EXPECT_EQ(encoded, text.substr(c.at, length));
        }
    }
    EXPECT_TRUE(IsAscii("plain \x7F"));
    EXPECT_FALSE(IsAscii("caf\xC3\xA9"));
}

// The XP fields and a UNICODE user comment hold little-endian code units; an odd last byte reads
// as a unit of its own with a zero high byte, and zeros behind the text stay.
TEST(UnicodeTextTest, Utf16AsLittleEndianBytes) {
    using namespace std::string_literals;
    const struct {
        std::u16string wide;
        std::string bytes;
    } cases[] = {
        {u"", ""},
        {u"Ab", "A\0b\0"s},
        {u"Я\xD83D\xDE00", "\x2F\x04\x3D\xD8\x00\xDE"s},
        {std::u16string(u"x\0", 2), "x\0\0\0"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16LeBytes(c.wide), c.bytes);
        EXPECT_EQ(Utf16FromLeBytes(c.bytes), c.wide);
    }
    EXPECT_EQ(Utf16FromLeBytes("A\0\xC8"s), u"A\xC8");
}

}  // namespace
}  // namespace kn
