#include "platform/base/AtomicFile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A length field written ahead of what it counts is filled in afterwards, wherever its bytes are
// by then: still buffered or already in the file.
TEST(AtomicFileTest, WriteAtChangesWrittenBytesInPlace) {
    test::TempDir dir;
    const std::string target = dir.File("book.exe");
    const std::string big(200000, 'x');
    {
        AtomicFile file(target);
        file.Write("head----");
        file.WriteAt(4, "1234", 4);  // still in the buffer
        file.Write(big);
        file.WriteAt(0, "HEAD", 4);  // in the file by now
        file.WriteAt(8 + big.size() - 2, "yz", 2);
        file.Write("tail");
        EXPECT_EQ(file.Size(), 8 + big.size() + 4);
        // Nothing past what was written is touched.
        EXPECT_THROW(file.WriteAt(file.Size() - 1, "ab", 2), Error);
        EXPECT_THROW(file.WriteAt(file.Size() + 1, "a", 1), Error);
        file.Commit();
    }
    EXPECT_EQ(test::ReadFileBytes(target),
              "HEAD1234" + big.substr(0, big.size() - 2) + "yz" + "tail");
}

// Handing the file to the disk as it grows changes none of its bytes, nor the count of them:
// writes that stay in the buffer, ones that pass it, and length fields filled in over what the
// disk was already started on.
TEST(AtomicFileTest, EarlyWriteBackChangesNoByte) {
    test::TempDir dir;
    std::string expected;
    for (size_t i = 0; expected.size() < (size_t{20} << 20); ++i) {
        // Sizes below, at and well past the buffer, none a multiple of another.
        const size_t size = i % 3 == 0 ? 10 + i : i % 3 == 1 ? 65536 : 3000000 + 7 * i;
        expected += std::string(size, static_cast<char>('a' + i % 26));
    }
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early);
        const std::string target = dir.File(early ? "early.kvb" : "plain.kvb");
        std::string want = expected;
        {
            AtomicFile file(target);
            if (early) {
                file.WriteBackEarly();
            }
            size_t at = 0;
            for (size_t i = 0; at < expected.size(); ++i) {
                const size_t size = i % 3 == 0 ? 10 + i : i % 3 == 1 ? 65536 : 3000000 + 7 * i;
                file.Write(expected.data() + at, size);
                at += size;
                EXPECT_EQ(file.Size(), at);
            }
            file.WriteAt(5, "FIELD", 5);
            want.replace(5, 5, "FIELD");
            file.WriteAt(expected.size() - 3, "END", 3);
            want.replace(expected.size() - 3, 3, "END");
            file.Commit();
        }
        EXPECT_TRUE(test::ReadFileBytes(target) == want);
    }
}

// A staged file is renamed into place as a committed one is; it only skips the wait for the disk.
TEST(AtomicFileTest, CommitStagedReplacesTheTargetAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    const std::string target = dir.File("1_Image.jpg");
    test::WriteFileBytes(target, "old");
    {
        AtomicFile file(target);
        file.Write(std::string(100000, 'j'));
        file.CommitStaged();
    }
    EXPECT_EQ(test::ReadFileBytes(target), std::string(100000, 'j'));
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

// The owner-write bit is checked, not what the system would allow: CI runs as root, to whom
// every file is writable.
TEST(AtomicFileTest, ReadOnlyTargetIsRefusedBeforeAnythingIsWritten) {
    const struct {
        mode_t mode;
        bool refused;
    } cases[] = {{0444, true},  {0400, true},  {0555, true}, {0044, true},
                 {0644, false}, {0200, false}, {0600, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        test::TempDir dir;
        const std::string target = dir.File("Trip.kvb");
        test::WriteFileBytes(target, "old bytes");
        chmod(target.c_str(), c.mode);
        try {
            AtomicFile file(target);
            file.Write("new");
            file.Commit();
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(test::ReadFileBytes(target), "new");
        } catch (const Error& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_EQ(std::string(e.what()), "\"Trip.kvb\" is read-only.");
            EXPECT_EQ(test::ReadFileBytes(target), "old bytes");
        }
        EXPECT_EQ(CountEntries(dir.Path()), 1);
        chmod(target.c_str(), 0600);
    }
}

// A save killed half way leaves its temporary file, named after the target; the next save of the
// same target removes it. A temporary file of a save still being written is left alone.
TEST(AtomicFileTest, LeftoverOfAKilledSaveIsRemovedByTheNextSaveOfItsTarget) {
    test::TempDir dir;
    const std::string target = dir.File("Trip.kvb");
    const std::string other = dir.File("Other.kvb");
    test::WriteFileBytes(target, "old");
    const pid_t pid = fork();
    if (pid == 0) {
        AtomicFile file(target);
        file.Write(std::string(300000, 'x'));
        AtomicFile another(other);
        another.Write("y");
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::vector<std::string> left = test::FolderEntries(dir.Path());
    ASSERT_EQ(left.size(), 3u);
    for (const std::string& name : left) {
        if (name != "Trip.kvb") {
            EXPECT_TRUE(name.rfind(".Trip.kvb.kelvo-save-", 0) == 0 ||
                        name.rfind(".Other.kvb.kelvo-save-", 0) == 0)
                << name;
        }
    }

    {
        AtomicFile busy(target);  // a save in progress
        busy.Write("new");
        {
            AtomicFile second(target);  // a second save does not take the first one's file
            second.Write("newer");
        }
        busy.Commit();
    }
    EXPECT_EQ(test::ReadFileBytes(target), "new");
    // The other target's leftover waits for a save of that target.
    std::vector<std::string> now = test::FolderEntries(dir.Path());
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].rfind(".Other.kvb.kelvo-save-", 0), 0u);
    EXPECT_EQ(now[1], "Trip.kvb");
}

TEST(AtomicFileTest, LongTargetNamesGetTemporaryFilesThatFitTheFileSystem) {
    test::TempDir dir;
    const std::string target = dir.File(std::string(250, 'n') + ".kvb");
    AtomicFile file(target);
    file.Write("x");
    file.Commit();
    EXPECT_EQ(test::ReadFileBytes(target), "x");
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

// A file that must never replace anything: names where a file, a folder or a dangling link
// stands are passed over, the temporary file staying for the next one, and each stays as it was.
TEST(AtomicFileTest, CommitNewNeverReplacesWhatStandsAtAName) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("a.jpg"), "theirs");
    mkdir(dir.File("b.jpg").c_str(), 0755);
    ASSERT_EQ(symlink(dir.File("nowhere").c_str(), dir.File("c.jpg").c_str()), 0);
    {
        AtomicFile file(dir.File("a.jpg"), 0644, true);
        file.Write(std::string(100000, 'n'));
        EXPECT_FALSE(file.CommitNew(dir.File("a.jpg")));
        EXPECT_FALSE(file.CommitNew(dir.File("b.jpg")));
        EXPECT_FALSE(file.CommitNew(dir.File("c.jpg")));
        EXPECT_TRUE(file.CommitNew(dir.File("d.jpg")));
        EXPECT_THROW(file.CommitNew(dir.File("e.jpg")), Error) << "given a name once";
    }
    EXPECT_EQ(test::ReadFileBytes(dir.File("a.jpg")), "theirs");
    EXPECT_TRUE(test::PathExists(dir.File("b.jpg")));
    EXPECT_FALSE(test::PathExists(dir.File("nowhere")));
    EXPECT_EQ(test::ReadFileBytes(dir.File("d.jpg")), std::string(100000, 'n'));
    EXPECT_EQ(CountEntries(dir.Path()), 4) << "no temporary file left";
    struct stat st;
    ASSERT_EQ(stat(dir.File("d.jpg").c_str(), &st), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask);

    // Without a name given, nothing stays behind.
    {
        AtomicFile file(dir.File("f.jpg"), 0644, true);
        file.Write("x");
        EXPECT_FALSE(file.CommitNew(dir.File("a.jpg")));
    }
    EXPECT_EQ(CountEntries(dir.Path()), 4);
}

}  // namespace
}  // namespace kn
