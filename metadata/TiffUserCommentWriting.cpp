#include <optional>
#include <string>

#include "metadata/TiffWriter.h"
#include "platform/base/UnicodeText.h"

namespace kn {

namespace {

constexpr std::string_view kUnicodeCode("UNICODE\0", 8);

// The text as single bytes when every unit is ASCII.
std::optional<std::string> AsciiOf(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const char16_t unit : text) {
        if (unit > 0x7F) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(unit));
    }
    return bytes;
}

}  // namespace

// The reader keeps every zero behind the text, so a comment read back ends in the zero that
// was written after it. A text that already ends in a zero gets no second one: repeated loads
// and saves then keep the comment as it is instead of growing it by one zero each time.
//
// Codes other than "UNICODE" are written like "ASCII", as long as the text is ASCII. Text with
// any other character is written with the "UNICODE" code, which every reader takes the same way,
// so no character is lost or read in another character set.
void AddTiffUserCommentEntry(TTiffEntryList& list, TMemoryStream& stream, std::string_view code,
                             std::u16string_view text) {
    if (code.empty()) {
        code = kUnicodeCode;
    }
    if (text.empty() || code.size() != 8) {
        return;
    }
    const bool closed = text.back() == u'\0';
    std::string value;
    std::optional<std::string> ansi;
    if (code != kUnicodeCode) {
        ansi = AsciiOf(text);
    }
    if (ansi) {
        value.assign(code);
        value += *ansi;
        if (!closed) {
            value.push_back('\0');
        }
    } else {
        value.assign(kUnicodeCode);
        value += Utf16LeBytes(text);
        if (!closed) {
            value.append(2, '\0');
        }
    }
    const uint64_t offset = AlignTiffOutput(stream);
    list.push_back({37510, kTiffUndefined, static_cast<uint32_t>(value.size()),
                    static_cast<uint32_t>(offset)});
    stream.Write(value.data(), value.size());
}

}  // namespace kn
