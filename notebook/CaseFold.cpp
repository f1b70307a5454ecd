#include "notebook/CaseFold.h"

#include <cstdint>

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

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        // Every code point that folding produces from two bytes stays below 0x800.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            out += static_cast<char>(LowerCodePoint(b0));
            continue;
        }
        // Only two-byte sequences hold letters that fold; the rest is copied byte by byte.
        if ((b0 & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
            if ((b1 & 0xC0) == 0x80) {
                const char32_t c = (char32_t{b0} & 0x1F) << 6 | (char32_t{b1} & 0x3F);
                if (c >= 0x80) {
                    AppendUtf8(out, LowerCodePoint(c));
                    ++i;
                    continue;
                }
            }
        }
        out += static_cast<char>(b0);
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
