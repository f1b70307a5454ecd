#pragma once

#include <cstdint>
#include <string>

#include "platform/base/ElfProgram.h"

namespace kn {

// Where the stub, the packed notebook and the viewer lie in a notebook executable.
struct NotebookExeLayout {
    uint64_t stubSize = 0;  // the stub program's own bytes, from offset 0
    uint64_t notebookOffset = 0;
    uint64_t notebookSize = 0;  // K
    uint64_t viewerOffset = 0;
    uint64_t viewerSize = 0;  // V
    uint64_t runtimeOffset = 0;
    uint64_t runtimeSize = 0;  // R
};

// Finds the packed notebook, the viewer and its runtime pack behind the program at the start of
// an open file and checks that stub + 12 + K + V + R is exactly the file's size. Raises kn::Error
// naming the file otherwise (no data behind the program, a length that is negative as a signed
// 32-bit number, a truncated or padded file).
NotebookExeLayout ReadNotebookExeLayout(int fd, const std::string& name);

}  // namespace kn
