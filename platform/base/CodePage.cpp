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
    if (bytes.size() - i < length)
        return {0, 0};
    for (size_t k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return {0, 0};
        c = c << 6 | (at(i + k) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {c, length};
}

namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0 when none starts there.
size_t Utf8SequenceAt(std::string_view bytes, size_t i) {
    return DecodeUtf8At(bytes, i).second;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = Utf8SequenceAt(bytes, i);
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
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = Utf8SequenceAt(bytes, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out += bytes.substr(i, length);
            i += length;
        }
    }
    return out;
}

}  // namespace kn
