/*
 * Checks how a notebook executable is split: the stub program ends where its ELF section header
 * table ends, and behind it come the notebook, the viewer and the viewer's runtime, each after a
 * 4-byte length. ElfProgram builds headers of either class and byte order with that table placed
 * as wanted, and Payload builds the blocks. Each case is written to a file and read by
 * ReadNotebookExeLayout, which either returns every offset and size or throws an Error naming the
 * file and the reason. A last test applies the same end reckoning to the built stub.
 */
#include "stub/ExeLayout.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/UniqueFd.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

// The defaults make a 64-bit little-endian program of 1000 bytes whose table of five 64-byte
// entries starts at 680 and so ends exactly at its last byte.
struct ElfShape {
    int elfClass = 2;  // 1: 32-bit, 2: 64-bit
    bool bigEndian = false;
    size_t programSize = 1000;
    uint64_t shoff = 1000 - 5 * 64;
    uint16_t shentsize = 64;
    uint16_t shnum = 5;
};

// Writes the low size bytes of value at offset at, most significant first when bigEndian: 0x0102
// in two bytes becomes 01 02 big-endian, 02 01 little-endian.
void Put(std::string& bytes, size_t at, uint64_t value, int size, bool bigEndian) {
    for (int i = 0; i < size; ++i) {
        const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> shift);
    }
}

// A stand-in program: an ELF header with the given section header table, filler behind it.
std::string ElfProgram(const ElfShape& s) {
    std::string bytes(s.programSize, '\x5A');
    bytes.replace(0, 4,
                  "\x7F"
                  "ELF");
    bytes[4] = static_cast<char>(s.elfClass);
    bytes[5] = static_cast<char>(s.bigEndian ? 2 : 1);
    // ELF32 keeps e_shoff in 4 bytes at 0x20 and the entry size and count at 0x2E and 0x30; ELF64
    // widens e_shoff to 8 bytes at 0x28, which moves the other two to 0x3A and 0x3C.
    if (s.elfClass == 1) {
        Put(bytes, 0x20, s.shoff, 4, s.bigEndian);
        Put(bytes, 0x2E, s.shentsize, 2, s.bigEndian);
        Put(bytes, 0x30, s.shnum, 2, s.bigEndian);
    } else {
        Put(bytes, 0x28, s.shoff, 8, s.bigEndian);
        Put(bytes, 0x3A, s.shentsize, 2, s.bigEndian);
        Put(bytes, 0x3C, s.shnum, 2, s.bigEndian);
    }
    return bytes;
}

// Block lengths are little-endian whatever the program's byte order, as the big-endian case shows.
std::string Length(uint32_t value) {
    std::string bytes(4, '\0');
    Put(bytes, 0, value, 4, false);
    return bytes;
}

// What the editor joins behind the program: K, the notebook, V, the viewer, R, its runtime.
std::string Payload(size_t notebookSize, size_t viewerSize, size_t runtimeSize = 1) {
    return Length(static_cast<uint32_t>(notebookSize)) + std::string(notebookSize, 'k') +
           Length(static_cast<uint32_t>(viewerSize)) + std::string(viewerSize, 'v') +
           Length(static_cast<uint32_t>(runtimeSize)) + std::string(runtimeSize, 'r');
}

TEST(ExeLayoutTest, FindsTheNotebookTheViewerAndItsRuntimeOrRefusesTheFile) {
    const std::string elf64 = ElfProgram({});
    // A 32-bit program's table entries are 40 bytes, so five of them start at 800 and end at 1000
    // again.
    const std::string elf32 = ElfProgram({.elfClass = 1, .shoff = 1000 - 5 * 40, .shentsize = 40});
    const std::string elf64be = ElfProgram({.bigEndian = true});
    // Offsets for Payload(10, 20, 5) behind 1000 bytes: notebook at 1000 + 4 = 1004, viewer at
    // 1004 + 10 + 4 = 1018, runtime at 1018 + 20 + 4 = 1042, ending at 1047, exactly the file's
    // size.
    const std::string good = elf64 + Payload(10, 20, 5);
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<NotebookExeLayout> layout;  // nullopt: refused
        const char* message = "";
    } cases[] = {
        {"64-bit program", good, NotebookExeLayout{1000, 1004, 10, 1018, 20, 1042, 5}},
        {"32-bit program", elf32 + Payload(10, 20, 5),
         NotebookExeLayout{1000, 1004, 10, 1018, 20, 1042, 5}},
        {"big-endian program", elf64be + Payload(3, 1, 2),
         NotebookExeLayout{1000, 1004, 3, 1011, 1, 1016, 2}},
        {"empty notebook, viewer and runtime", elf64 + Payload(0, 0, 0),
         NotebookExeLayout{1000, 1004, 0, 1008, 0, 1012, 0}},
        {"the program alone", elf64, std::nullopt, "holds no notebook"},
        {"truncated by one byte", good.substr(0, good.size() - 1), std::nullopt,
         "runs past the end"},
        {"the viewer's length cut off",
         elf64 + Length(10) + std::string(10, 'k') + std::string("\1\0", 2), std::nullopt,
         "ends inside the length of the viewer"},
        {"the runtime's length cut off",
         elf64 + Length(10) + std::string(10, 'k') + Length(2) + "vv" + std::string("\1\0", 2),
         std::nullopt, "ends inside the length of the viewer's runtime"},
        {"the runtime missing altogether",
         elf64 + Length(10) + std::string(10, 'k') + Length(2) + "vv", std::nullopt,
         "ends inside the length of the viewer's runtime"},
        {"a runtime longer than the file",
         elf64 + Payload(10, 20, 5).substr(0, 38) + Length(6) + "rrrrr", std::nullopt,
         "runs past the end"},
        {"padded by one byte", good + "x", std::nullopt, "their lengths add up to"},
        {"padded by a block", good + std::string(4096, '\0'), std::nullopt,
         "their lengths add up to"},
        {"three bytes behind the program", elf64 + "abc", std::nullopt,
         "ends inside the length of the notebook"},
        {"negative notebook length", elf64 + Length(0x80000000u) + std::string(30, 'x'),
         std::nullopt, "negative"},
        {"notebook longer than the file", elf64 + Length(5000) + std::string(30, 'x'), std::nullopt,
         "runs past the end"},
        {"no ELF magic", "MZ" + good.substr(2), std::nullopt, "not a program"},
        {"shorter than an ELF header", good.substr(0, 40), std::nullopt, "not a program"},
        {"unknown ELF class", ElfProgram({.elfClass = 3}) + Payload(1, 1), std::nullopt,
         "not a program"},
        {"no section header table", ElfProgram({.shoff = 0}) + Payload(1, 1), std::nullopt,
         "no section header table"},
        {"no sections", ElfProgram({.shnum = 0}) + Payload(1, 1), std::nullopt,
         "no section header table"},
        {"wrong section header size", ElfProgram({.shentsize = 40}) + Payload(1, 1), std::nullopt,
         "wrong size"},
        {"table beyond the file", ElfProgram({.shoff = 5000}) + Payload(1, 1), std::nullopt,
         "outside the file"},
        {"table offset that wraps", ElfProgram({.shoff = ~0ull - 100}) + Payload(1, 1),
         std::nullopt, "outside the file"},
        {"table inside the header", ElfProgram({.shoff = 8}) + Payload(1, 1), std::nullopt,
         "outside the file"},
    };

    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("notebook.exe");
        test::WriteFileBytes(path, c.bytes);
        UniqueFd fd(open(path.c_str(), O_RDONLY));
        ASSERT_TRUE(fd.Valid());
        if (c.layout) {
            const NotebookExeLayout layout = ReadNotebookExeLayout(fd.Get(), path);
            EXPECT_EQ(layout.stubSize, c.layout->stubSize);
            EXPECT_EQ(layout.notebookOffset, c.layout->notebookOffset);
            EXPECT_EQ(layout.notebookSize, c.layout->notebookSize);
            EXPECT_EQ(layout.viewerOffset, c.layout->viewerOffset);
            EXPECT_EQ(layout.viewerSize, c.layout->viewerSize);
            EXPECT_EQ(layout.runtimeOffset, c.layout->runtimeOffset);
            EXPECT_EQ(layout.runtimeSize, c.layout->runtimeSize);
        } else {
            // A refused file must throw an Error whose text holds both the reason and the file's
            // path; returning normally counts as a failure.
            try {
                ReadNotebookExeLayout(fd.Get(), path);
                ADD_FAILURE() << "not refused";
            } catch (const Error& e) {
                const std::string text = e.what();
                EXPECT_NE(text.find(c.message), std::string::npos) << text;
                EXPECT_NE(text.find(path), std::string::npos) << text;
            }
        }
    }
}

// Reading a joined file takes the stub's end from its section header table, so for the real stub
// that end must be its whole file size, or the blocks joined behind it would be looked for in the
// wrong place.
TEST(ExeLayoutTest, TheBuiltStubEndsWhereItsSectionHeadersEnd) {
    UniqueFd fd(open(KN_STUB_PROGRAM, O_RDONLY));
    ASSERT_TRUE(fd.Valid());
    struct stat st;
    ASSERT_EQ(fstat(fd.Get(), &st), 0);
    EXPECT_EQ(ElfProgramEnd(fd.Get(), static_cast<uint64_t>(st.st_size), KN_STUB_PROGRAM),
              static_cast<uint64_t>(st.st_size));
}

}  // namespace
}  // namespace kn
