#pragma once

#include <string>
#include <string_view>

namespace kn {

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD. With `stopAtZero` the text ends at the
// first zero character (the XP fields are stored zero-terminated).
std::string Utf16ToUtf8(std::u16string_view text, bool stopAtZero = false);

// UTF-8 to UTF-16; a byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace kn
