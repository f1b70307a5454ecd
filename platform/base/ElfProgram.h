#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kn {

// Reading the ELF headers of a program file: the stub of a notebook executable finds the end of
// its own bytes with them, and the executable builder checks the programs it joins.

// Reads exactly `size` bytes at `offset`; raises kn::Error naming `name` when the file is shorter
// ("is damaged: it ends too early") or cannot be read.
void ReadExactAt(int fd, uint64_t offset, unsigned char* data, size_t size,
                 const std::string& name);

// A field of `size` bytes in the given byte order.
uint64_t ElfField(const unsigned char* p, int size, bool bigEndian);

// The end of the ELF program at the start of an open file: the end of its section header table
// (e_shoff + e_shnum * e_shentsize), which the linker puts behind everything else. Both classes
// and both byte orders are read. Raises kn::Error naming the file (name) when the file holds no
// ELF header, no section header table, or a table that runs past fileSize.
uint64_t ElfProgramEnd(int fd, uint64_t fileSize, const std::string& name);

// Checks that an open file of fileSize bytes is a whole ELF executable: its header, an
// executable or position-independent type, a program header table inside the file and every
// segment the system loads from the file inside it too (a truncated program fails here; it would
// crash when started). Raises kn::Error naming the file (name) and what is wrong.
void CheckElfExecutable(int fd, uint64_t fileSize, const std::string& name);

}  // namespace kn
