#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace kn {

// UTF-8 and UTF-16: the one place where their sequences are taken apart and put together. Inside
// the programs text is UTF-8; UTF-16 is what the XP fields, the user comment and the record's
// wide strings hold. Windows-1251 and the rule for metadata text are in CodePage.h.

// The code point of the well-formed UTF-8 sequence at byte i (i < bytes.size()) and its length;
// a length of 0 when none starts there (overlong forms and surrogates included).
std::pair<char32_t, size_t> DecodeUtf8At(std::string_view bytes, size_t i);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);
// True when no byte is above 0x7F.
bool IsAscii(std::string_view bytes);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

// The bytes with every well-formed sequence kept and each byte that starts none as U+FFFD.
std::string Utf8WithReplacements(std::string_view bytes);

// UTF-8 to UTF-16; a byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD. With `stopAtZero` the text ends at the
// first zero character (the XP fields are stored zero-terminated).
std::string Utf16ToUtf8(std::u16string_view text, bool stopAtZero = false);

// UTF-16 code units as little-endian bytes, as the XP fields and a UNICODE user comment store
// them whatever the byte order of their directory.
std::string Utf16LeBytes(std::u16string_view text);
// Such bytes back into code units; an odd last byte is a unit of its own with a zero high byte.
std::u16string Utf16FromLeBytes(std::string_view bytes);

}  // namespace kn
