#pragma once

#include <string>
#include <string_view>

namespace kn {

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD. With `stopAtZero` the text ends at the
// first zero character (the XP fields are stored zero-terminated).
std::string Utf16ToUtf8(std::u16string_view text, bool stopAtZero = false);

}  // namespace kn
