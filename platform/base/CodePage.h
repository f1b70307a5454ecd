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

// Windows-1252, the Western European code page that most files mean by "Latin-1", to UTF-8. The
// five bytes it leaves undefined read as the C1 controls of the same number, as Windows reads
// them, so that every byte comes back through Utf8ToCp1252.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252; nullopt when a character has no Windows-1252 byte or the input is not
// valid UTF-8.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// The single-byte code pages that metadata text without a declared character set is read in.
enum class TSingleByteCodePage : unsigned char { Windows1251, Windows1252 };
std::string SingleByteToUtf8(std::string_view bytes, TSingleByteCodePage page);
std::optional<std::string> Utf8ToSingleByte(std::string_view utf8, TSingleByteCodePage page);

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

// An IPTC dataset's text as UTF-8: as it is when the block declares UTF-8 (a broken sequence
// shows U+FFFD); otherwise ASCII and well-formed UTF-8 as they are and other bytes in the
// record's single-byte code page.
std::string IptcTextToUtf8(std::string_view bytes, bool declaredUtf8,
                           TSingleByteCodePage page = TSingleByteCodePage::Windows1251);

}  // namespace kn
