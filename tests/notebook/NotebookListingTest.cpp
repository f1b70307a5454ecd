/*
 * Tests the notebook file listing of a folder, the name shown for a file, the path composed from a
 * folder and a name, sizes written in kilobytes, and the Latin and Cyrillic case folding used to
 * sort names.
 */
#include "notebook/NotebookListing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "notebook/CaseFold.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using Names = std::vector<std::string>;

TEST(NotebookListingTest, ListsOnlyVisibleFilesOfTheExtensionSortedIgnoringCase) {
    test::TempDir dir;
    // Hidden names, other extensions, a suffix after the extension, an upper-case extension and
    // Cyrillic names test the filter and the sort.
    for (const char* name : {"b.kvb", "A.kvb", "c.txt", "TRIP.KVB", ".h.kvb", "x.exe", "y.kvb.bak",
                             "Ёж.kvb", "ель.kvb"}) {
        test::WriteFileBytes(dir.File(name), "x");
    }
    // The directories and links show that only files are listed. `link.kvb` points to a file and
    // is kept; `dirlink.kvb` and `dangling.kvb` are not listed.
    mkdir(dir.File("sub.kvb").c_str(), 0700);
    mkdir(dir.File("tool.exe").c_str(), 0700);
    ASSERT_EQ(symlink("b.kvb", dir.File("link.kvb").c_str()), 0);
    ASSERT_EQ(symlink("sub.kvb", dir.File("dirlink.kvb").c_str()), 0);
    ASSERT_EQ(symlink("missing", dir.File("dangling.kvb").c_str()), 0);

    // Names are sorted by their folded text. "ель" comes before "Ёж" because Ё folds to ё, which
    // has a higher code than е.
    EXPECT_EQ(ListNotebookFiles(dir.Path(), ".kvb"),
              (Names{"A.kvb", "b.kvb", "link.kvb", "TRIP.KVB", "ель.kvb", "Ёж.kvb"}));
    EXPECT_EQ(ListNotebookFiles(dir.Path(), ".exe"), (Names{"x.exe"}));
    // A folder that does not exist lists nothing rather than raising.
    EXPECT_EQ(ListNotebookFiles(dir.File("missing"), ".kvb"), Names{});
}

TEST(NotebookListingTest, NameBoxAndComposedPath) {
    struct Row {
        const char* file;
        const char* extension;
        const char* nameBox;
    };
    // The extension is dropped regardless of case, and only when the name ends with it. "a.b.kvb"
    // loses only its last part.
    const Row rows[] = {
        {"A.kvb", ".kvb", "A"},       {"TRIP.KVB", ".kvb", "TRIP"},
        {"tool.exe", ".exe", "tool"}, {"tool.exe", ".kvb", "tool.exe"},
        {"a.b.kvb", ".kvb", "a.b"},   {"noext", ".kvb", "noext"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NameForNameBox(row.file, row.extension), row.nameBox) << row.file;
    }

    // A separator is added only when the folder has none at its end, and ".kvb" is the default
    // extension.
    EXPECT_EQ(ComposeNotebookPath("/home/u/books", "My Notebook"), "/home/u/books/My Notebook.kvb");
    EXPECT_EQ(ComposeNotebookPath("/home/u/books/", "Трип"), "/home/u/books/Трип.kvb");
    EXPECT_EQ(ComposeNotebookPath("/home/u", "x", ".exe"), "/home/u/x.exe");
    // Empty names, dot names, names with either slash, and absolute paths are refused with
    // `Error`.
    for (const char* bad : {"", ".", "..", "../up", "a/b", "a\\b", "/etc/passwd"}) {
        EXPECT_THROW(ComposeNotebookPath("/home/u/books", bad), Error) << bad;
    }
}

TEST(NotebookListingTest, KilobytesAreRoundedHalfToEvenAndWrittenShortest) {
    struct Row {
        int64_t bytes;
        const char* text;
    };
    // The size is divided by 1024 and rounded to two decimals, with trailing zeros dropped. For
    // example, 1000 bytes is 0.9765625 KB, which becomes "0.98"; 5 bytes is 0.0049 KB, which
    // becomes "0".
    const Row rows[] = {
        {1536, "1.5"},
        {1000, "0.98"},
        {2048, "2"},
        {128, "0.12"},  // 12.5 hundredths go down to the even 12
        {384, "0.38"},  // 37.5 hundredths go up to the even 38
        {0, "0"},
        {-1, "0"},
        {5, "0"},
        {1024 * 1024 + 10, "1024.01"},
        {int64_t{5} << 30, "5242880"},                 // 5 GiB: beyond 32 bits
        {(int64_t{1} << 62) + 1, "4503599627370496"},  // no rounding error in 64 bits
    };
    for (const Row& row : rows) {
        EXPECT_EQ(KilobytesText(row.bytes, "."), row.text) << row.bytes;
    }
    // The decimal separator is the caller's.
    EXPECT_EQ(KilobytesText(1536, ","), "1,5");
}

TEST(NotebookListingTest, SizeTextOfFilesAndOfWhatIsNoFile) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("a.kvb"), std::string(1000, 'x'));
    test::WriteFileBytes(dir.File("empty.kvb"), "");
    mkdir(dir.File("sub.kvb").c_str(), 0700);
    // A directory and a missing file both read as 0 KB. `FileSizeOf` gives -1 for a directory,
    // which `KilobytesText` writes as "0".
    EXPECT_EQ(FileSizeText(dir.File("a.kvb"), "."), "File size: 0.98 KB");
    EXPECT_EQ(FileSizeText(dir.File("empty.kvb"), "."), "File size: 0 KB");
    EXPECT_EQ(FileSizeText(dir.File("sub.kvb"), "."), "File size: 0 KB");
    EXPECT_EQ(FileSizeText(dir.File("missing.kvb"), "."), "File size: 0 KB");
    EXPECT_EQ(FileSizeOf(dir.File("sub.kvb")), -1);
    EXPECT_EQ(FileSizeOf(dir.File("a.kvb")), 1000);
}

// `FoldCase` lowers only Latin and Cyrillic letters and leaves other letters and invalid UTF-8 as
// they are.
TEST(NotebookListingTest, CaseFoldingCoversLatinAndCyrillicOnly) {
    struct Row {
        const char* text;
        const char* folded;
    };
    const Row rows[] = {
        {"TRIP.KVB", "trip.kvb"},
        {"ЁЛКА Ґ Ѓ", "ёлка ґ ѓ"},
        {"ÄÖ東京", "ÄÖ東京"},              // outside the code page: unchanged
        {"\xD0\xFF\xC3", "\xD0\xFF\xC3"},  // not UTF-8: unchanged
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FoldCase(row.text), row.folded) << row.text;
    }
    // Names that fold to the same text are still ordered, here upper case first, so the order is
    // strict.
    EXPECT_TRUE(LessIgnoringCase("a.kvb", "B.kvb"));
    EXPECT_TRUE(LessIgnoringCase("A.kvb", "a.kvb"));
    EXPECT_FALSE(LessIgnoringCase("a.kvb", "A.kvb"));
}

}  // namespace
}  // namespace kn
