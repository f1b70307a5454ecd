#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kn {

// The file names Save All Images gives the notebook's images: "<stem>.jpg", or "<stem>_<n>.jpg"
// where a file of that name stands already.

// The stem of an image named `name`: "NotebookImage" for an empty name; otherwise the name with
// its extension (the text from its last point on, when no "/" or "\" follows that point) cut off,
// made one path element: "/", "\", NUL and the other control characters become "_". Letters of
// any script stay. The stem of ".jpg" is empty.
std::string SaveAllStem(std::string_view name);

// Candidate n of a stem: "<stem>.jpg" for 0, "<stem>_<n>.jpg" after. The stem is shortened, at a
// character's boundary, so that the name fits the 255 bytes a file name may have.
std::string SaveAllFileName(std::string_view stem, int n);

// The first candidate of the stem that `taken` does not claim.
std::string FirstFreeSaveAllName(std::string_view stem,
                                 const std::function<bool(const std::string& name)>& taken);

}  // namespace kn
