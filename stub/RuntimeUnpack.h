#pragma once

#include <cstdint>
#include <string>

#include "stub/LibcVersion.h"

namespace kn {

// The head of a viewer's runtime pack (RuntimePackFormat.h).
struct RuntimePackHeader {
    LibcVersion libc;  // the C library the runtime was built against
    std::string id;    // the pack's name: lowercase hexadecimal digits
    uint64_t unpackedSize = 0;
};

// Reads and checks the head of the runtime pack at offset of the open file (named name in
// messages). Raises kn::Error ("... is damaged: ...") when it is not one.
RuntimePackHeader ReadRuntimeHeader(int fd, uint64_t offset, uint64_t size,
                                    const std::string& name);

// Unpacks the runtime pack at offset of the open file into the folder, which must be empty and
// this process's own, and writes its manifest last. Every name is checked (relative, made of bare
// names none of which starts with "."), every file is new and must match its content hash, the
// stream must end where the pack ends with its checksum right, it must hold a file and its files
// must add up to the header's size; nothing is written beyond that size. Raises kn::Error naming
// the file and what is wrong; what was written stays for the caller to remove.
void UnpackRuntime(int fd, uint64_t offset, uint64_t size, const RuntimePackHeader& header,
                   const std::string& name, const std::string& folder);

// How closely a runtime folder is checked: every file's size, or its content too.
enum class RuntimeCheck { Sizes, Content };

// Whether folder holds a whole unpacked runtime: its manifest is there and every file it names
// is a regular file (no link) of the size it gives and, for RuntimeCheck::Content, of the content
// hash it gives.
bool IsWholeRuntime(const std::string& folder, RuntimeCheck check);

}  // namespace kn
