#pragma once

#include <string_view>

#include "platform/base/CodePage.h"

namespace kn {

// The single-byte code page of metadata text that says nothing of its character set and is
// neither ASCII nor UTF-8, as ICU's charset detector judges its bytes: Windows-1252 (Latin-1) for
// text in a Western European language (ISO-8859-1, -2 and -9 and their Windows twins, which
// share its letters), Windows-1251 for Cyrillic text (Windows-1251, ISO-8859-5, KOI8-R), taking
// the detector's most confident match of the two families. Windows-1251, what this program always
// wrote, when the detector finds neither.
TSingleByteCodePage DetectSingleByteCodePage(std::string_view bytes);

}  // namespace kn
