#pragma once

#include <string>
#include <vector>

namespace kn {

// The notebook container format. All integers are little-endian signed 32-bit numbers:
//   entry count
//   per entry: name length, name (Windows-1251, no folder part), uncompressed size,
//              one zlib stream of the contents (level 9, window bits 15, memory level 8)
// No compressed length is stored: an entry ends where its zlib stream ends.

// Writes a pack with one entry per path, in list order, each named by the path's last element.
// An empty list writes nothing. The pack is written through a temporary file beside it and
// renamed over it at the end, so a pack that fails leaves an existing file as it was. Raises
// kn::Error (naming the file) for a path that is not a readable regular file, a name that has
// no Windows-1251 form, a file of 2 GiB or more (before anything is written) and a file that
// changes its length while it is packed. Files of 1 MiB or more are compressed on several threads;
// their entries are still one zlib stream each.
void PackFiles(const std::vector<std::string>& paths, const std::string& packPath);

// Creates each entry of a pack as a file of its stored name inside folder, replacing a file (or
// a symbolic link, which is never followed) of that name. A count of 0 or less unpacks nothing.
// Raises kn::Error naming the pack and the problem for a pack that cannot be read, an entry
// name that is not a bare file name, a name or size outside what the pack can hold, and a
// stream that is damaged or does not decode to exactly its stored size; the file of that entry
// is then not created, and the entries before it stay in the folder.
void UnpackFiles(const std::string& packPath, const std::string& folder);

}  // namespace kn
