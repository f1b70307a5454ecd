#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kn {

// The file names Save All Images gives the notebook's images: "<stem>.jpg", or "<stem>_<n>.jpg"
// where a file of that name stands already.

// The stem of an image named `name`: the whole name, points included, made one path element
// ("/", "\", NUL and the other control characters become "_"), without a trailing image
// extension of `extensions` (lower-case with their point, compared ignoring case: "IMG_1.JPG"
// gives "IMG_1", "Mr. Smith" stays), and without leading points, which would hide the file.
// "NotebookImage" where nothing is left (an empty name, ".jpg", "..."). Letters of any script stay.
std::string SaveAllStem(std::string_view name, const std::vector<std::string_view>& extensions);

// Candidate n of a stem: "<stem>.jpg" for 0, "<stem>_<n>.jpg" after. The stem is shortened, at a
// character's boundary, so that the name fits the 255 bytes a file name may have.
std::string SaveAllFileName(std::string_view stem, int n);

// The first candidate of the stem that `taken` does not claim.
std::string FirstFreeSaveAllName(std::string_view stem,
                                 const std::function<bool(const std::string& name)>& taken);

}  // namespace kn
