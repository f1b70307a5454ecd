#include <string>
#include <string_view>

#include "metadata/TiffDecoder.h"
#include "platform/base/CodePage.h"

namespace kn {

namespace {

constexpr std::string_view kUnicodeCode("UNICODE\0", 8);

// UTF-8 (as the metadata text rule produces it, so well formed) to UTF-16.
std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t c = static_cast<uint8_t>(utf8[i]);
        uint32_t cp = c;
        int extra = 0;
        if (c >= 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        }
        ++i;
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) {
            cp = cp << 6 | (static_cast<uint8_t>(utf8[i]) & 0x3F);
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 | cp >> 10);
            out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

}  // namespace

void ReadUserComment(const TTIFFDirectory& exif, TImageParams& params) {
    std::string bytes;
    ReadTiffString(exif, 37510, false, bytes);
    if (bytes.size() <= 8) {
        params.UserCommentCode = std::string(kUnicodeCode);
        params.UserComment.clear();
        return;
    }
    params.UserCommentCode = bytes.substr(0, 8);
    const std::string_view text = std::string_view(bytes).substr(8);
    if (params.UserCommentCode == kUnicodeCode) {
        // Little-endian code units whatever the directory's order; an odd last byte becomes a
        // unit of its own with a zero high byte. Zeros after the text stay.
        std::u16string comment((text.size() + 1) / 2, u'\0');
        for (size_t i = 0; i < text.size(); ++i) {
            comment[i / 2] |= static_cast<char16_t>(static_cast<uint8_t>(text[i]) << (8 * (i & 1)));
        }
        params.UserComment = std::move(comment);
    } else {
        params.UserComment = Utf8ToUtf16(MetadataTextToUtf8(text));
    }
}

}  // namespace kn
