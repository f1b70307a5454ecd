#include "notebook/CaseFold.h"

#include <cstdint>

#include "platform/base/UnicodeText.h"

namespace kn {
namespace {

char32_t LowerCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z') {
        return c + 0x20;
    }
    if (c >= 0x0400 && c <= 0x040F) {  // Ѐ to Џ, Ё among them
        return c + 0x50;
    }
    if (c >= 0x0410 && c <= 0x042F) {  // А to Я
        return c + 0x20;
    }
    if (c == 0x0490) {  // Ґ
        return 0x0491;
    }
    return c;
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto [c, length] = DecodeUtf8At(utf8, i);
        // Only one- and two-byte sequences hold letters that fold, and a folded letter keeps its
        // length; the rest is copied byte by byte.
        if (length == 1 || length == 2) {
            AppendUtf8(out, LowerCodePoint(c));
            i += length;
        } else {
            out += utf8[i];
            ++i;
        }
    }
    return out;
}

bool LessIgnoringCase(std::string_view a, std::string_view b) {
    const std::string fa = FoldCase(a);
    const std::string fb = FoldCase(b);
    if (fa != fb) {
        return fa < fb;
    }
    return a < b;
}

}  // namespace kn
