/*
 * Converts the GPS version between its stored bytes and dotted decimal text; parsing is forgiving,
 * so any text yields one byte per dot-separated item.
 */
#include "metadata/GpsVersion.h"

#include <charconv>
#include <cstdint>

namespace kn {

namespace {

// "+7" gives 7; "", "x" and "3a" give 0, since the whole item must be a number.
int32_t ItemValue(std::string_view item) {
    if (!item.empty() && item.front() == '+') {
        item.remove_prefix(1);
    }
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (ec != std::errc() || end != item.data() + item.size() || item.empty()) {
        return 0;
    }
    return value;
}

}  // namespace

std::string GpsVersionToText(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        // Bytes are read unsigned, so a byte 0xFF becomes "255"; no bytes give "".
        text += std::to_string(static_cast<uint8_t>(c));
        text += '.';
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

// Items are one more than the dots: "2..3" gives 2, 0, 3, and "258" gives the byte 2 by the 0xFF
// mask.
std::string TextToGpsVersion(std::string_view text) {
    std::string bytes;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::string_view item = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        bytes += static_cast<char>(ItemValue(item) & 0xFF);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    return bytes;
}

}  // namespace kn
