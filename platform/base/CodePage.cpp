#include "platform/base/CodePage.h"

#include <algorithm>
#include <iterator>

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

// The characters of Windows-1252's bytes 0x80 to 0x9F; its other bytes are the code points of
// the same number. The undefined ones (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep theirs.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t{b});
    }
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto [c, length] = DecodeUtf8At(utf8, i);
        if (length == 0) {
            return std::nullopt;
        }
        i += length;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        const char16_t* high = std::find(std::begin(kCp1252High), std::end(kCp1252High), c);
        if (high == std::end(kCp1252High)) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(0x80 + (high - std::begin(kCp1252High))));
    }
    return out;
}

std::string SingleByteToUtf8(std::string_view bytes, TSingleByteCodePage page) {
    return page == TSingleByteCodePage::Windows1252 ? Cp1252ToUtf8(bytes) : Cp1251ToUtf8(bytes);
}

std::optional<std::string> Utf8ToSingleByte(std::string_view utf8, TSingleByteCodePage page) {
    return page == TSingleByteCodePage::Windows1252 ? Utf8ToCp1252(utf8) : Utf8ToCp1251(utf8);
}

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

std::string IptcTextToUtf8(std::string_view bytes, bool declaredUtf8, TSingleByteCodePage page) {
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    if (!declaredUtf8)
        return SingleByteToUtf8(bytes, page);
    // A block that says UTF-8 but holds a broken sequence: every good character stays and each
    // stray byte shows as U+FFFD.
    return Utf8WithReplacements(bytes);
}

}  // namespace kn
