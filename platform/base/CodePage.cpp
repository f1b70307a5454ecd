#include "platform/base/CodePage.h"

#include "platform/base/Iconv.h"

namespace kn {
namespace {

// iconv descriptors keep state between calls, so each thread has its own.
IconvConverter& ToCp1251() {
    thread_local IconvConverter converter("CP1251", "UTF-8");
    return converter;
}

IconvConverter& FromCp1251() {
    thread_local IconvConverter converter("UTF-8", "CP1251");
    return converter;
}

}  // namespace

std::optional<std::string> Utf8ToCp1251(std::string_view utf8) {
    return ToCp1251().Convert(utf8);
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    if (auto whole = FromCp1251().Convert(bytes))
        return *whole;
    // Some byte is undefined in the code page: convert byte by byte and mark the gaps.
    std::string out;
    for (char c : bytes) {
        if (auto one = FromCp1251().Convert(std::string_view(&c, 1))) {
            out += *one;
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

std::string EncodeAnsiText(std::string_view utf8) {
    if (auto ansi = Utf8ToCp1251(utf8)) {
        // A text that begins like a byte-order mark in Windows-1251 ("п»ї") would be misread.
        if (ansi->compare(0, kUtf8Bom.size(), kUtf8Bom) != 0)
            return *ansi;
    }
    std::string text(kUtf8Bom);
    text += utf8;
    return text;
}

std::string DecodeAnsiText(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        return std::string(bytes.substr(kUtf8Bom.size()));
    }
    return Cp1251ToUtf8(bytes);
}

std::string MetadataTextToUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Cp1251ToUtf8(bytes);
}

std::string IptcTextToUtf8(std::string_view bytes, bool declaredUtf8) {
    if (!declaredUtf8 || IsValidUtf8(bytes))
        return MetadataTextToUtf8(bytes);
    // A block that says UTF-8 but holds a broken sequence: every good character stays and each
    // stray byte shows as U+FFFD.
    return Utf8WithReplacements(bytes);
}

}  // namespace kn
