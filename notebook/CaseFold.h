#pragma once

#include <string>
#include <string_view>

namespace kn {

// UTF-8 text with the letters that file names of a notebook can hold in one case: the Latin
// letters and the Cyrillic letters of Windows-1251 become lower case, everything else (bytes that
// are not UTF-8 included) stays as it is. Windows compares file names in this way.
std::string FoldCase(std::string_view utf8);

// Compares two names ignoring case as FoldCase does; names equal but for case are ordered by
// their bytes, so that the order never depends on where the names came from.
bool LessIgnoringCase(std::string_view a, std::string_view b);

}  // namespace kn
