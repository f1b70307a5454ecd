#pragma once

#include <string>

namespace kn {

// One line on standard error, behind the program's name: what went wrong in the words of a
// library (libjpeg, ImageMagick) or of the system, kept for whoever looks into a problem while
// the user is shown a message in words of their own.
void LogLine(const std::string& text);

}  // namespace kn
