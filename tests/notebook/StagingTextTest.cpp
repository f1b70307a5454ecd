/*
 * Tests that read and write line lists in notebook text files. Reading splits at CR LF, CR or LF,
 * reading LF CR as two breaks. It keeps empty lines, does not add one for a final break, and reads
 * Windows-1251 or UTF-8 after a BOM. Writing ends each line with CR LF in Windows-1251, or in
 * UTF-8 behind a BOM when any character lacks a Windows-1251 byte.
 */
#include "notebook/StagingText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using Lines = std::vector<std::string>;

TEST(StagingTextTest, ReadSplitsAtEveryKindOfLineBreak) {
    const struct {
        const char* what;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"CR", "one\rtwo\r", {"one", "two"}},
        {"LF", "one\ntwo\n", {"one", "two"}},
        {"mixed", "one\ntwo\rthree\r\nfour", {"one", "two", "three", "four"}},
        {"no final break", "one\r\ntwo", {"one", "two"}},
        {"LF CR is two breaks", "one\n\rtwo", {"one", "", "two"}},
        {"empty lines kept", "\r\n\r\nthree\r\n", {"", "", "three"}},
        {"one empty line", "\r\n", {""}},
        {"empty file", "", {}},
        {"Windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xB8\xEB\xEA\xE0\r\n", {"Привет", "ёлка"}},
        {"UTF-8 behind a BOM", "\xEF\xBB\xBF\xE5\x9B\xBE\r\nПривет\r\n", {"图", "Привет"}},
        {"a BOM alone", "\xEF\xBB\xBF", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so no file left by an earlier case can be read.
        test::TempDir dir;
        test::WriteFileBytes(dir.File("Notes.txt"), c.bytes);
        EXPECT_EQ(ReadTextLines(dir.File("Notes.txt")), c.lines);
    }
}

TEST(StagingTextTest, WriteEndsEveryLineWithCrLfInTheAnsiCodePage) {
    const struct {
        const char* what;
        Lines lines;
        std::string bytes;
    } cases[] = {
        {"plain", {"one", "two"}, "one\r\ntwo\r\n"},
        {"empty lines", {"", "x", ""}, "\r\nx\r\n\r\n"},
        {"no lines", {}, ""},
        {"Cyrillic", {"Привет", "ёлка"}, "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xB8\xEB\xEA\xE0\r\n"},
        // One character without a Windows-1251 byte turns the whole file into UTF-8.
        {"outside Windows-1251", {"Привет", "图"}, "\xEF\xBB\xBFПривет\r\n图\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        WriteTextLines(dir.File("Names.txt"), c.lines);
        EXPECT_EQ(test::ReadFileBytes(dir.File("Names.txt")), c.bytes);
        // Reading back what was written must give the same lines, so each encoding the writer
        // chooses is one the reader decodes.
        EXPECT_EQ(ReadTextLines(dir.File("Names.txt")), c.lines);
    }
}

TEST(StagingTextTest, WriteReplacesAnOldFileAndReadOfAMissingFileIsAnError) {
    test::TempDir dir;
    // The old text is longer than the new, so any of its tail left behind after the write would
    // show up in the bytes compared below.
    test::WriteFileBytes(dir.File("Names.txt"), "a much longer old text\r\nwith two lines\r\n");
    WriteTextLines(dir.File("Names.txt"), {"new"});
    EXPECT_EQ(test::ReadFileBytes(dir.File("Names.txt")), "new\r\n");
    // A missing file throws Error instead of reading as no lines, which is what an empty file
    // gives.
    EXPECT_THROW(ReadTextLines(dir.File("Annotation.txt")), Error);
}

}  // namespace
}  // namespace kn
