#include "platform/base/KeySets.h"

#include <algorithm>

namespace kn {

namespace {

void AppendRange(std::u32string& set, char32_t first, char32_t last) {
    for (char32_t c = first; c <= last; ++c)
        set.push_back(c);
}

// Letters, digits, the space and `signs`, plus the Cyrillic letters of Windows-1251:
// 0xC0..0xFF are U+0410..U+044F, 0xA8 is U+0401 (Ё) and 0xB8 U+0451 (ё).
std::u32string BuildSet(std::u32string_view signs) {
    std::u32string set;
    AppendRange(set, U'a', U'z');
    AppendRange(set, U'A', U'Z');
    AppendRange(set, U'0', U'9');
    set.push_back(U' ');
    set.append(signs);
    AppendRange(set, U'\u0410', U'\u044F');
    set.push_back(U'\u0401');
    set.push_back(U'\u0451');
    std::sort(set.begin(), set.end());
    return set;
}

bool InSet(const std::u32string& set, char32_t c) {
    return std::binary_search(set.begin(), set.end(), c);
}

}  // namespace

const std::u32string& NotesKeySet() {
    // U+2116 is the numero sign, 0xB9 in Windows-1251.
    static const std::u32string set = BuildSet(U".,_!&?@#$;:\\/-+*^%<>{}[]=~()\"\u2116");
    return set;
}

const std::u32string& NameKeySet() {
    static const std::u32string set = BuildSet(U"_!&?");
    return set;
}

bool NotesKeyAccepted(char32_t c) {
    return c == kBackspaceKey || c == kReturnKey || c == kLineFeedKey || InSet(NotesKeySet(), c);
}

bool NameKeyAccepted(char32_t c) {
    return c == kBackspaceKey || InSet(NameKeySet(), c);
}

std::u32string FilterTypedText(std::u32string_view text, bool (*accepted)(char32_t)) {
    std::u32string out;
    for (char32_t c : text) {
        if (accepted(c))
            out.push_back(c);
    }
    return out;
}

}  // namespace kn
