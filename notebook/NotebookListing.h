#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kn {

// The notebook dialog's rules that need no window.

// The names of the files of `folder` whose extension (from the last ".") is `extension`
// (".kvb", or ".exe" for notebook executables) ignoring case, sorted ignoring case. Hidden files
// (names starting with ".") are left out, and so is everything that is not a file: a folder
// named "sub.kvb" is never listed. A folder that cannot be read lists nothing.
std::vector<std::string> ListNotebookFiles(const std::string& folder, std::string_view extension);

// What the name box shows for a clicked row: the name without its extension when that is the
// listed one (ignoring case), the whole name otherwise.
std::string NameForNameBox(std::string_view fileName, std::string_view extension);

// The path that a save composes from the chosen folder and the name box: folder / name + ".kvb".
// Raises kn::Error when name is not a bare file name (empty, "." or "..", or holding "/", "\"
// or NUL), so that a pasted path cannot lead the save out of the chosen folder.
std::string ComposeNotebookPath(const std::string& folder, std::string_view name,
                                std::string_view extension = ".kvb");

// The size of a readable regular file in bytes; -1 for anything else (missing, unreadable, a
// folder).
int64_t FileSizeOf(const std::string& path);

// A size in bytes as the dialog writes it in KB: divided by 1024, rounded to two decimals with
// halves going to the even hundredth, in the shortest form (1536 gives "1.5", 1000 "0.98", 2048
// "2", 128 "0.12"), with the given decimal separator. A negative size (no file) gives "0".
std::string KilobytesText(int64_t bytes, std::string_view decimalSeparator);

// "File size: " + KilobytesText(FileSizeOf(path)) + " KB".
std::string FileSizeText(const std::string& path, std::string_view decimalSeparator);

}  // namespace kn
