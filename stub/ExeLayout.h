#pragma once

#include <cstdint>
#include <string>

namespace kn {

// Where the stub, the packed notebook and the viewer lie in a notebook executable.
struct NotebookExeLayout {
    uint64_t stubSize = 0;  // the stub program's own bytes, from offset 0
    uint64_t notebookOffset = 0;
    uint64_t notebookSize = 0;  // K
    uint64_t viewerOffset = 0;
    uint64_t viewerSize = 0;  // V
};

// The end of the ELF program at the start of an open file: the end of its section header table
// (e_shoff + e_shnum * e_shentsize), which the linker puts behind everything else. Both classes
// and both byte orders are read. Raises kn::Error naming the file (name) when the file holds no
// ELF header, no section header table, or a table that runs past fileSize.
uint64_t ElfProgramEnd(int fd, uint64_t fileSize, const std::string& name);

// Finds the packed notebook and the viewer behind the program at the start of an open file and
// checks that stub + 8 + K + V is exactly the file's size. Raises kn::Error naming the file
// otherwise (no data behind the program, a length that is negative as a signed 32-bit number, a
// truncated or padded file).
NotebookExeLayout ReadNotebookExeLayout(int fd, const std::string& name);

}  // namespace kn
