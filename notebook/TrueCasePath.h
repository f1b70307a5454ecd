#pragma once

#include <string>
#include <string_view>

namespace kn {

// The name of the entry `name` of `folder` as the folder spells it: name itself when an entry of
// exactly that name exists, else the first entry (in byte order) that matches it ignoring case
// (see FoldCase), else name unchanged.
std::string DiskFileName(const std::string& folder, const std::string& name);

// The absolute form of path ("." and ".." removed without following links; a relative path is
// taken from currentFolder) with each element spelled as on disk (DiskFileName). The result has
// no trailing "/" unless it is the root.
std::string TrueCasePath(std::string_view path, std::string_view currentFolder);

// The same, a relative path taken from the process's current folder.
std::string TrueCasePath(std::string_view path);

}  // namespace kn
