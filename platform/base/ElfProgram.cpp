/*
 * Reads ELF headers of either class and either byte order. ReadElfHeader checks the identification
 * bytes, picks kElf32 or kElf64 from the class byte and the byte order from the data byte, then
 * reads the rest of the header. Every later field is decoded by ElfField at a position taken from
 * that table. TableOf checks a header table's entry size and bounds once. ElfProgramEnd then sums
 * the section table's end, and CheckElfExecutable reads each program header without further range
 * checks.
 */
#include "platform/base/ElfProgram.h"

#include <unistd.h>

#include <cerrno>

#include "platform/base/Error.h"
#include "platform/base/FileIo.h"

namespace kn {
namespace {

// Where each class keeps its fields: the header's size, the offsets (of `offsetSize` bytes),
// entry sizes and counts of the section and program header tables, and within a program header
// the segment's file offset and size.
struct ElfClassFields {
    size_t headerSize;
    int offsetSize;
    size_t shoffAt;
    size_t shentsizeAt;
    size_t shnumAt;
    uint64_t sectionHeaderSize;
    size_t phoffAt;
    size_t phentsizeAt;
    size_t phnumAt;
    uint64_t programHeaderSize;
    size_t segmentOffsetAt;
    size_t segmentFileSizeAt;
};

// The positions follow the ELF layout of each class: a 64-bit file keeps the section header offset
// as 8 bytes at 0x28 and its count as 2 bytes at 0x3C, where a 32-bit file has 4 bytes at 0x20 and
// 2 at 0x30.
constexpr ElfClassFields kElf32 = {52, 4, 0x20, 0x2E, 0x30, 40, 0x1C, 0x2A, 0x2C, 32, 4, 16};
constexpr ElfClassFields kElf64 = {64, 8, 0x28, 0x3A, 0x3C, 64, 0x20, 0x36, 0x38, 56, 8, 32};

constexpr uint64_t kExecutable = 2;
constexpr uint64_t kSharedObject = 3;  // position-independent executables
constexpr uint64_t kLoadSegment = 1;
constexpr uint64_t kDynamicSegment = 2;
constexpr uint64_t kInterpreterSegment = 3;

// bytes holds at most the 64-byte header of the larger class; fields and bigEndian are set by
// ReadElfHeader and must be set before At is used.
struct ElfHeader {
    unsigned char bytes[64] = {};
    const ElfClassFields* fields = nullptr;
    bool bigEndian = false;

    uint64_t At(size_t offset, int size) const { return ElfField(bytes + offset, size, bigEndian); }
};

ElfHeader ReadElfHeader(int fd, uint64_t fileSize, const std::string& name) {
    ElfHeader h;
    const std::string notElf = "\"" + name + "\" is not a program (no ELF executable)";
    if (fileSize < 16)
        throw Error(notElf);
    ReadExactAt(fd, 0, h.bytes, 16, name);
    if (h.bytes[0] != 0x7F || h.bytes[1] != 'E' || h.bytes[2] != 'L' || h.bytes[3] != 'F')
        throw Error(notElf);
    const unsigned char elfClass = h.bytes[4];
    const unsigned char elfData = h.bytes[5];
    if ((elfClass != 1 && elfClass != 2) || (elfData != 1 && elfData != 2))
        throw Error(notElf);
    h.fields = elfClass == 1 ? &kElf32 : &kElf64;
    h.bigEndian = elfData == 2;
    // A file shorter than its class's header is refused here, so the second read below never runs
    // past the end of the file.
    if (fileSize < h.fields->headerSize)
        throw Error(notElf);
    ReadExactAt(fd, 16, h.bytes + 16, h.fields->headerSize - 16, name);
    return h;
}

struct ElfTable {
    uint64_t offset;
    uint64_t count;
    uint64_t entrySize;
};

// One of the header tables ("section header", "program header") whose offset, entry size and
// count the header keeps at the given places; it must have entries of the class's size and lie
// inside the file.
ElfTable TableOf(const ElfHeader& h, uint64_t fileSize, const std::string& name, const char* what,
                 size_t offsetAt, size_t entrySizeAt, size_t countAt, uint64_t entrySize) {
    const ElfTable table{h.At(offsetAt, h.fields->offsetSize), h.At(countAt, 2),
                         h.At(entrySizeAt, 2)};
    const std::string damaged = "\"" + name + "\" is damaged: ";
    if (table.offset == 0 || table.count == 0)
        throw Error(damaged + "it has no " + what + " table");
    if (table.entrySize != entrySize)
        throw Error(damaged + "its " + what + "s have a wrong size");
    const uint64_t size = table.count * table.entrySize;  // at most 65535 * 64
    // Because entrySize was checked first, the product cannot overflow, and the test subtracts
    // from fileSize so that offset and size are never added.
    if (table.offset > fileSize || size > fileSize - table.offset)
        throw Error(damaged + "its " + what + " table lies outside the file");
    return table;
}

}  // namespace

void ReadExactAt(int fd, uint64_t offset, unsigned char* data, size_t size,
                 const std::string& name) {
    const ssize_t n = ReadFullyAt(fd, data, size, offset);
    if (n < 0)
        ThrowSystemError("Cannot read", name, errno);
    // A short read means the file is not what its headers say.
    if (static_cast<size_t>(n) < size)
        throw Error("\"" + name + "\" is damaged: it ends too early");
}

// Assembles the value byte by byte, whatever the host's order: the bytes 0x34 0x12 of size 2 give
// 0x1234 little-endian (shifts 0 and 8) and 0x3412 big-endian (shifts 8 and 0).
uint64_t ElfField(const unsigned char* p, int size, bool bigEndian) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
        value |= static_cast<uint64_t>(p[i]) << shift;
    }
    return value;
}

uint64_t ElfProgramEnd(int fd, uint64_t fileSize, const std::string& name) {
    const ElfHeader h = ReadElfHeader(fd, fileSize, name);
    const ElfClassFields& f = *h.fields;
    const ElfTable sections = TableOf(h, fileSize, name, "section header", f.shoffAt, f.shentsizeAt,
                                      f.shnumAt, f.sectionHeaderSize);
    // A table that starts inside the ELF header is refused even though TableOf found it within the
    // file.
    if (sections.offset < f.headerSize) {
        throw Error("\"" + name + "\" is damaged: its section header table lies outside the file");
    }
    return sections.offset + sections.count * sections.entrySize;
}

void CheckElfExecutable(int fd, uint64_t fileSize, const std::string& name) {
    const ElfHeader h = ReadElfHeader(fd, fileSize, name);
    const ElfClassFields& f = *h.fields;
    // The object type is the 2-byte field right after the 16 identification bytes; only
    // executables and shared objects pass.
    const uint64_t type = h.At(16, 2);
    if (type != kExecutable && type != kSharedObject)
        throw Error("\"" + name + "\" is not a program: it is an ELF file of type " +
                    std::to_string(type));
    const ElfTable programs = TableOf(h, fileSize, name, "program header", f.phoffAt, f.phentsizeAt,
                                      f.phnumAt, f.programHeaderSize);
    const uint64_t phoff = programs.offset;
    const uint64_t phentsize = programs.entrySize;
    const uint64_t phnum = programs.count;
    for (uint64_t i = 0; i < phnum; ++i) {
        unsigned char entry[56];
        // TableOf required phentsize to equal the class's size, 32 or 56, so each read fits the
        // 56-byte buffer.
        ReadExactAt(fd, phoff + i * phentsize, entry, static_cast<size_t>(phentsize), name);
        const uint64_t segment = ElfField(entry, 4, h.bigEndian);
        // Only loadable, dynamic and interpreter segments are measured against the file; other
        // segment types are skipped.
        if (segment != kLoadSegment && segment != kDynamicSegment &&
            segment != kInterpreterSegment) {
            continue;
        }
        const uint64_t offset = ElfField(entry + f.segmentOffsetAt, f.offsetSize, h.bigEndian);
        const uint64_t size = ElfField(entry + f.segmentFileSizeAt, f.offsetSize, h.bigEndian);
        // For example, fileSize 1000 with a segment at offset 900 of size 200 fails, since 200 >
        // 1000 - 900.
        if (offset > fileSize || size > fileSize - offset) {
            throw Error("\"" + name + "\" is damaged: it is shorter than the program it holds (" +
                        std::to_string(fileSize) + " bytes, a segment ends at " +
                        std::to_string(offset + size) + ")");
        }
    }
}

}  // namespace kn
