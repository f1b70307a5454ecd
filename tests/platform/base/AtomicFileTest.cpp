#include "platform/base/AtomicFile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/base/Error.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

int CountEntries(const std::string& folder) {
    int n = 0;
    DIR* d = opendir(folder.c_str());
    while (dirent* e = readdir(d)) {
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            ++n;
    }
    closedir(d);
    return n;
}

TEST(AtomicFileTest, CommitReplacesTheTargetAndKeepsItsMode) {
    test::TempDir dir;
    const std::string target = dir.File("book.kvb");
    test::WriteFileBytes(target, "old");
    chmod(target.c_str(), 0640);
    {
        AtomicFile file(target);
        file.Write("new ");
        file.Write(std::string(200000, 'x'));  // beyond the buffer
        EXPECT_EQ(test::ReadFileBytes(target), "old");
        file.Commit();
    }
    EXPECT_EQ(test::ReadFileBytes(target), "new " + std::string(200000, 'x'));
    struct stat st;
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

TEST(AtomicFileTest, UncommittedWriteLeavesTheOldFileAndNoTemporaryFile) {
    test::TempDir dir;
    const std::string target = dir.File("book.kvb");
    test::WriteFileBytes(target, "old");
    {
        AtomicFile file(target);
        file.Write("half");
    }
    EXPECT_EQ(test::ReadFileBytes(target), "old");
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

TEST(AtomicFileTest, FolderInPlaceOfTheTargetIsRefused) {
    test::TempDir dir;
    const std::string target = dir.File("book.kvb");
    mkdir(target.c_str(), 0700);
    EXPECT_THROW(AtomicFile{target}, Error);
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

TEST(AtomicFileTest, NewFileGetsTheRequestedModeUnderTheUmask) {
    test::TempDir dir;
    const std::string target = dir.File("book.exe");
    const mode_t old = umask(022);
    {
        AtomicFile file(target, 0755);
        file.Write("x");
        file.Commit();
    }
    umask(old);
    struct stat st;
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(AtomicFileTest, MissingFolderIsAClearError) {
    test::TempDir dir;
    try {
        AtomicFile file(dir.File("no/such/book.kvb"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("book.kvb"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace kn
