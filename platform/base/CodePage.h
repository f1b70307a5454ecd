#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/UnicodeText.h"

namespace kn {

// Text exchanged with the Windows program is in its ANSI code page, Windows-1251. Inside the
// program text is UTF-8.

// UTF-8 to Windows-1251; nullopt when a character has no Windows-1251 byte or the input is not
// valid UTF-8.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8);

// Windows-1251 to UTF-8. The one byte the code page leaves undefined (0x98) becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

// The UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The bytes of a text file: Windows-1251 when all of it fits, otherwise the UTF-8 byte-order
// mark followed by the UTF-8 text, so that nothing is lost.
std::string EncodeAnsiText(std::string_view utf8);

// Reads such bytes back: UTF-8 after a byte-order mark, Windows-1251 otherwise.
std::string DecodeAnsiText(std::string_view bytes);

// Text in image metadata (EXIF ASCII fields, IPTC datasets, the user comment) is stored as bytes
// whose character set the files rarely state. The one rule for reading it: UTF-8 when the bytes
// are well-formed UTF-8, Windows-1251 (what this program wrote for years) otherwise. New text is
// written as UTF-8; ASCII reads and writes the same either way.

// A metadata text value as UTF-8 by the rule above.
std::string MetadataTextToUtf8(std::string_view bytes);

// IPTC record 1, dataset 90 holding ESC % G declares the datasets UTF-8.
inline constexpr std::string_view kIptcUtf8CharsetMarker = "\x1B%G";

// An IPTC dataset's text as UTF-8: as it is when the block declares UTF-8, by the metadata rule
// otherwise.
std::string IptcTextToUtf8(std::string_view bytes, bool declaredUtf8);

}  // namespace kn
