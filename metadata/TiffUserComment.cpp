#include <string>
#include <string_view>

#include "metadata/TiffDecoder.h"
#include "platform/base/CodePage.h"
#include "platform/base/UnicodeText.h"

namespace kn {

namespace {

constexpr std::string_view kUnicodeCode("UNICODE\0", 8);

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
        params.UserComment = Utf16FromLeBytes(text);
    } else {
        params.UserComment = Utf8ToUtf16(MetadataTextToUtf8(text));
    }
}

}  // namespace kn
