#include "platform/base/KeySets.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

TEST(KeySets, TypedCharacters) {
    const struct {
        char32_t c;
        bool notes;
        bool name;
    } cases[] = {
        // Letters, digits and signs of every script pass both boxes.
        {U'a', true, true},
        {U'Z', true, true},
        {U'7', true, true},
        {U' ', true, true},
        {U'.', true, true},
        {U'\'', true, true},
        {U'"', true, true},
        {U'`', true, true},
        {U'\\', true, true},
        {U'\u00E9', true, true},      // é
        {U'\u00FC', true, true},      // ü
        {U'\u00DF', true, true},      // ß
        {U'\u2019', true, true},      // right single quotation mark
        {U'\u2014', true, true},      // em dash
        {U'\u20AC', true, true},      // euro sign
        {U'\u0416', true, true},      // Cyrillic Zhe
        {U'\u0404', true, true},      // Ukrainian Ie, outside Windows-1251's letters
        {U'\u03A9', true, true},      // Greek Omega
        {U'\u6771', true, true},      // CJK
        {U'\u00A0', true, true},      // no-break space
        {U'\u200C', true, true},      // zero-width non-joiner, typed in Persian
        {U'\U0001F600', true, true},  // beyond the 16-bit range
        // "|" ends a note's line; "/" separates folders.
        {U'|', false, true},
        {U'/', true, false},
        // Backspace passes both; the line breaks only the notes box.
        {8, true, true},
        {13, true, false},
        {10, true, false},
        // Every other control character, C0, DEL and C1, passes neither.
        {0, false, false},
        {9, false, false},
        {27, false, false},
        {31, false, false},
        {0x7F, false, false},
        {0x80, false, false},
        {0x85, false, false},
        {0x9F, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotesKeyAccepted(c.c), c.notes) << std::hex << unsigned(c.c);
        EXPECT_EQ(NameKeyAccepted(c.c), c.name) << std::hex << unsigned(c.c);
    }
}

TEST(KeySets, ControlCharactersAreExactlyC0DelAndC1) {
    for (char32_t c = 0; c < 0x200; ++c)
        EXPECT_EQ(IsControlCharacter(c), c < 0x20 || (c >= 0x7F && c <= 0x9F)) << unsigned(c);
}

TEST(KeySets, CommittedTextIsFilteredCharacterByCharacter) {
    EXPECT_EQ(FilterTypedText(U"a|b'c\td\u0436\u2116\u00E9", NotesKeyAccepted),
              U"ab'cd\u0436\u2116\u00E9");
    EXPECT_EQ(FilterTypedText(U"my.photo/\u0416 1!\n\u00FC", NameKeyAccepted),
              U"my.photo\u0416 1!\u00FC");
    EXPECT_EQ(FilterTypedText(U"", NameKeyAccepted), U"");
}

}  // namespace
}  // namespace kn
