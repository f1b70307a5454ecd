/*
 * Converts text between UTF-8, UTF-16 and little-endian UTF-16 bytes. DecodeUtf8At is the single
 * strict decoder: it refuses truncated sequences, overlong forms, surrogates and values past
 * U+10FFFF. The validity check, the U+FFFD repair and the UTF-16 conversion all step through the
 * text with it, and each treats a refused byte its own way. AppendUtf8 is the one encoder.
 */
#include "platform/base/UnicodeText.h"

namespace kn {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

// Returns the code point and its byte length, or {0, 0} for a sequence it refuses; i must be below
// bytes.size(). For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9 with length 2.
std::pair<char32_t, size_t> DecodeUtf8At(std::string_view bytes, size_t i) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return {lead, 1};
    size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return {0, 0};
    }
    // Refuses a sequence cut off by the end of the input.
    if (bytes.size() - i < length)
        return {0, 0};
    for (size_t k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return {0, 0};
        c = c << 6 | (at(i + k) & 0x3F);
    }
    // least refuses overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {c, length};
}

bool IsValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = DecodeUtf8At(bytes, i).second;
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool IsAscii(std::string_view bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    }
    return true;
}

// For example, U+20AC becomes E2 82 AC: 0x20AC >> 12 = 2, (0x20AC >> 6) & 0x3F = 2, and 0x20AC &
// 0x3F = 0x2C.
void AppendUtf8(std::string& out, char32_t c) {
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

std::string Utf8WithReplacements(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = DecodeUtf8At(bytes, i).second;
        // Each refused byte becomes one U+FFFD, and the scan resumes at the next byte. For
        // example, E2 82 41 gives two replacements and then "A".
        if (length == 0) {
            AppendUtf8(out, kReplacement);
            ++i;
        } else {
            out += bytes.substr(i, length);
            i += length;
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto [c, length] = DecodeUtf8At(text, i);
        if (length == 0)
            c = kReplacement, length = 1;
        i += length;
        // Above U+FFFF a surrogate pair is written. For example, U+1F600 less 0x10000 is 0xF600,
        // giving high D800 + 0x3D = D83D and low DC00 + 0x200 = DE00.
        if (c >= 0x10000) {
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
        // With stopAtZero, nothing from the first NUL unit onward is converted.
        if (c == 0 && stopAtZero)
            break;
        // A high surrogate followed by a low one is joined into one code point; either half on its
        // own becomes U+FFFD.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::string Utf16LeBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(2 * text.size());
    for (const char16_t unit : text) {
        // Low byte first: U+00E9 becomes E9 00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::u16string Utf16FromLeBytes(std::string_view bytes) {
    // Even-indexed bytes fill low halves and odd-indexed bytes fill high halves. An odd byte count
    // leaves the last unit with only its low byte set.
    std::u16string text((bytes.size() + 1) / 2, u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        text[i / 2] |= static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << (8 * (i & 1)));
    }
    return text;
}

}  // namespace kn
