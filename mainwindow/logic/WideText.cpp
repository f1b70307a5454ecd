/*
 * Converts text between UTF-8 and UTF-16 without ever failing: invalid input becomes U+FFFD.
 * Utf8ToUtf16 decodes one code point at a time through DecodeUtf8 and splits those above U+FFFF
 * into surrogate pairs. Utf16ToUtf8 joins valid pairs and encodes each code point with AppendUtf8.
 */
#include "mainwindow/logic/WideText.h"

#include <cstdint>
#include <utility>

#include "platform/base/CodePage.h"

namespace kn {

namespace {

void AppendUtf8(std::string& out, char32_t c) {
    // The length follows the value: 1 byte below 0x80, 2 below 0x800, 3 below 0x10000, else 4.
    // Example: U+00E9 gives C3 A9.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The code point of the UTF-8 sequence at the front of `text`, and its length; U+FFFD and 1 for
// a byte that starts no valid sequence.
std::pair<char32_t, size_t> DecodeUtf8(std::string_view text) {
    const auto [c, length] = DecodeUtf8At(text, 0);
    // A length of 0 marks invalid input, and consuming one byte keeps the caller's loop moving
    // forward.
    if (length == 0)
        return {0xFFFD, 1};
    return {c, length};
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Each UTF-8 byte yields at most one UTF-16 unit (4 bytes give a pair), so this reserve is
    // never too small.
    out.reserve(text.size());
    while (!text.empty()) {
        const auto [c, length] = DecodeUtf8(text);
        text.remove_prefix(length);
        if (c >= 0x10000) {
            // Example: U+1F600 less 0x10000 is 0xF600, giving D800 + 0x3D = D83D and DC00 + 0x200
            // = DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text, bool stopAtZero) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Without stopAtZero a zero unit is kept as a zero byte.
        if (c == 0 && stopAtZero)
            break;
        if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
            // This reverses the split in Utf8ToUtf16: D83D DE00 gives back U+1F600.
            AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (IsHigh(c) || IsLow(c)) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace kn
