#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kn {

// The staging text files of a notebook ("Names.txt", "Notes.txt", "Annotation.txt"): one line
// per item, each ended by CR LF, in Windows-1251, or as UTF-8 behind a byte-order mark when some
// character has no Windows-1251 form.

// The bytes of such a file holding the lines (UTF-8).
std::string TextLinesBytes(const std::vector<std::string>& lines);

// Writes the lines (UTF-8) through a temporary file renamed over path, not flushed to the disk:
// the file is staged for a save that packs and deletes it moments later. Raises kn::Error.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

// Reads the lines back as UTF-8, split at CR LF, CR or LF. A final line break adds no empty
// line; an empty file has no lines. At most maxLines lines are read and kept: the rest of the
// file is not looked at. Raises kn::Error when the file cannot be read.
std::vector<std::string> ReadTextLines(const std::string& path, size_t maxLines = SIZE_MAX);

}  // namespace kn
