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

}  // namespace
}  // namespace kn
