#include "platform/base/CodePage.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

TEST(CodePageTest, Utf8ToWindows1251) {
    struct Case {
        const char* utf8;
        std::optional<std::string> ansi;
    } cases[] = {
        {"", std::string()},
        {"Photo 1", std::string("Photo 1")},
        {"Привет", std::string("\xCF\xF0\xE8\xE2\xE5\xF2")},
        {"ёЁ", std::string("\xB8\xA8")},
        {"€", std::string("\x88")},
        {"日本", std::nullopt},
        {"caf\xC3", std::nullopt},  // cut UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.ansi) << c.utf8;
}

TEST(CodePageTest, Windows1251ToUtf8) {
    EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
    EXPECT_EQ(Cp1251ToUtf8("a\x98z"), "a\xEF\xBF\xBDz");  // the undefined byte
    std::string all;
    for (int b = 1; b < 256; ++b) {
        if (b != 0x98)
            all += static_cast<char>(b);
    }
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

// Windows-1252 (what files mean by Latin-1): its 27 letters in 0x80 to 0x9F, the five bytes it
// leaves undefined as the C1 controls of their number, so that every byte comes back.
TEST(CodePageTest, Windows1252BothWays) {
    EXPECT_EQ(Cp1252ToUtf8("Caf\xE9 Z\xFCrich \x80 \x9C"), "Café Zürich € œ");
    EXPECT_EQ(Cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    const struct {
        const char* utf8;
        std::optional<std::string> bytes;
    } cases[] = {
        {"größe", std::string("gr\xF6\xDF"
                              "e")},
        {"„quoted“ – ™", std::string("\x84quoted\x93 \x96 \x99")},
        {"Москва", std::nullopt},
        {"Ő", std::nullopt},  // Hungarian, not in the code page
        {"caf\xC3", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
    // The pair chosen by the code page.
    EXPECT_EQ(SingleByteToUtf8("\xE9", TSingleByteCodePage::Windows1252), "é");
    EXPECT_EQ(SingleByteToUtf8("\xE9", TSingleByteCodePage::Windows1251), "й");
    EXPECT_EQ(Utf8ToSingleByte("й", TSingleByteCodePage::Windows1251), std::string("\xE9"));
    EXPECT_EQ(Utf8ToSingleByte("й", TSingleByteCodePage::Windows1252), std::nullopt);
    EXPECT_EQ(IptcTextToUtf8("caf\xE9", false, TSingleByteCodePage::Windows1252), "café");
}

TEST(CodePageTest, TextFilesKeepEveryCharacter) {
    struct Case {
        const char* text;
        bool ansi;
    } cases[] = {
        {"My Photo\r\nФото\r\n", true},
        {"", true},
        {"Mixed 日本 and Фото", false},
        {"п»їlooks like a mark", false},
    };
    for (const auto& c : cases) {
        const std::string bytes = EncodeAnsiText(c.text);
        EXPECT_EQ(bytes.rfind(kUtf8Bom, 0) != 0, c.ansi) << c.text;
        EXPECT_EQ(DecodeAnsiText(bytes), c.text);
    }
}

// Metadata text: UTF-8 when the bytes are well-formed UTF-8, Windows-1251 otherwise; an IPTC
// block that declares UTF-8 shows a broken sequence as U+FFFD instead.
TEST(CodePageTest, MetadataTextRule) {
    const struct {
        std::string bytes;
        bool utf8;
        const char* text;          // by the metadata rule
        const char* declaredText;  // in an IPTC block that declares UTF-8
    } cases[] = {
        {"", true, "", ""},
        {"plain", true, "plain", "plain"},
        {"M\xC3\xBCller", true, "Müller", "Müller"},
        {"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xE6\x9D\xB1\xE4\xBA\xAC", true, "Αθήνα 東京",
         "Αθήνα 東京"},
        {"\xF0\x9F\x98\x80", true, "😀", "😀"},
        {"\xCC\xEE\xF1\xEA\xE2\xE0", false, "Москва", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"caf\xE9", false, "cafй", "caf\uFFFD"},
        {"\xC0\xAF", false, "АЇ", "\uFFFD\uFFFD"},                        // an overlong "/"
        {"\xED\xA0\x80", false, "н\u00A0Ђ", "\uFFFD\uFFFD\uFFFD"},        // a surrogate
        {"\xF4\x90\x80\x80", false, "фђЂЂ", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"ok \xE6\x9D", false, "ok жќ", "ok \uFFFD\uFFFD"},               // cut short
        {"\xC3\xA9\xE9", false, "Г©й", "é\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8) << c.text;
        EXPECT_EQ(MetadataTextToUtf8(c.bytes), c.text);
        EXPECT_EQ(IptcTextToUtf8(c.bytes, false), c.text);
        EXPECT_EQ(IptcTextToUtf8(c.bytes, true), c.declaredText);
        EXPECT_EQ(IsAscii(c.bytes), c.bytes == "plain" || c.bytes.empty());
    }
}

}  // namespace
}  // namespace kn
