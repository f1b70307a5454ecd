#pragma once

#include <string>
#include <string_view>

namespace kn {

// The four stored GPS version bytes as the dotted text the record keeps: 02 02 00 00 -> "2.2.0.0".
std::string GpsVersionToText(std::string_view bytes);

// Dotted text back to bytes, one byte (the low 8 bits) per dot-separated item; an item that is not
// a number counts as 0, so "" gives one zero byte.
std::string TextToGpsVersion(std::string_view text);

}  // namespace kn
