#include "stub/ExeLayout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/Error.h"

namespace kn {
namespace {

// Reads exactly size bytes at offset or raises: a short read means the file is not what its
// headers say.
void ReadAt(int fd, uint64_t offset, unsigned char* data, size_t size, const std::string& name) {
    while (size > 0) {
        const ssize_t n = pread(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowSystemError("Cannot read", name, errno);
        }
        if (n == 0)
            throw Error("\"" + name + "\" is damaged: it ends too early");
        data += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
}

uint64_t Field(const unsigned char* p, int size, bool bigEndian) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
        value |= static_cast<uint64_t>(p[i]) << shift;
    }
    return value;
}

struct ElfClassFields {
    size_t headerSize;
    size_t shoffAt;
    int shoffSize;
    size_t shentsizeAt;
    size_t shnumAt;
    uint64_t sectionHeaderSize;
};

constexpr ElfClassFields kElf32 = {52, 0x20, 4, 0x2E, 0x30, 40};
constexpr ElfClassFields kElf64 = {64, 0x28, 8, 0x3A, 0x3C, 64};

}  // namespace

uint64_t ElfProgramEnd(int fd, uint64_t fileSize, const std::string& name) {
    unsigned char header[64] = {};
    const std::string notElf = "\"" + name + "\" is not a program this stub can read";
    if (fileSize < 16)
        throw Error(notElf);
    ReadAt(fd, 0, header, 16, name);
    if (header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' || header[3] != 'F')
        throw Error(notElf);
    const unsigned char elfClass = header[4];
    const unsigned char elfData = header[5];
    if ((elfClass != 1 && elfClass != 2) || (elfData != 1 && elfData != 2))
        throw Error(notElf);
    const ElfClassFields& f = elfClass == 1 ? kElf32 : kElf64;
    const bool bigEndian = elfData == 2;
    if (fileSize < f.headerSize)
        throw Error(notElf);
    ReadAt(fd, 16, header + 16, f.headerSize - 16, name);

    const uint64_t shoff = Field(header + f.shoffAt, f.shoffSize, bigEndian);
    const uint64_t shentsize = Field(header + f.shentsizeAt, 2, bigEndian);
    const uint64_t shnum = Field(header + f.shnumAt, 2, bigEndian);
    if (shoff == 0 || shnum == 0)
        throw Error("\"" + name + "\" is damaged: its program has no section header table");
    if (shentsize != f.sectionHeaderSize)
        throw Error("\"" + name + "\" is damaged: its section headers have a wrong size");
    const uint64_t tableSize = shnum * shentsize;  // at most 65535 * 64
    if (shoff < f.headerSize || shoff > fileSize || tableSize > fileSize - shoff) {
        throw Error("\"" + name + "\" is damaged: its section header table lies outside the file");
    }
    return shoff + tableSize;
}

NotebookExeLayout ReadNotebookExeLayout(int fd, const std::string& name) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        ThrowSystemError("Cannot read", name, errno);
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);

    NotebookExeLayout layout;
    layout.stubSize = ElfProgramEnd(fd, fileSize, name);
    if (fileSize == layout.stubSize)
        throw Error("\"" + name + "\" holds no notebook: nothing follows its program");

    const auto readLength = [&](uint64_t offset, const char* what) {
        // Each length field must lie inside the file, and what each length counts must fit behind
        // it.
        if (offset > fileSize || fileSize - offset < 4) {
            throw Error("\"" + name + "\" is damaged: it ends inside the length of the " + what);
        }
        unsigned char bytes[4];
        ReadAt(fd, offset, bytes, sizeof bytes, name);
        const uint64_t length = Field(bytes, 4, false);
        if (length > 0x7FFFFFFF)
            throw Error("\"" + name + "\" is damaged: the length of the " + what + " is negative");
        if (length > fileSize - offset - 4) {
            throw Error("\"" + name + "\" is damaged: the " + what +
                        " runs past the end of the file");
        }
        return length;
    };
    layout.notebookOffset = layout.stubSize + 4;
    layout.notebookSize = readLength(layout.stubSize, "notebook");
    const uint64_t viewerLengthAt = layout.notebookOffset + layout.notebookSize;
    layout.viewerOffset = viewerLengthAt + 4;
    layout.viewerSize = readLength(viewerLengthAt, "viewer program");

    const uint64_t expected = layout.stubSize + 8 + layout.notebookSize + layout.viewerSize;
    if (expected != fileSize) {
        throw Error("\"" + name + "\" is damaged: it holds " + std::to_string(fileSize) +
                    " bytes where the stub, the notebook, the viewer and their lengths add up to " +
                    std::to_string(expected));
    }
    return layout;
}

}  // namespace kn
