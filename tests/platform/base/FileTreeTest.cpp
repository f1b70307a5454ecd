/*
 * Checks RemoveTree, which deletes a folder and everything under it. The cases cover read-only
 * files and folders, hidden entries, nested folders, symbolic links (removed, never followed), a
 * missing path, the refused roots "/" and "", and a file that will not go. RemoveTreeOptions
 * carries two hooks. onFileKept hears the path of each file left behind. unlinkEntry takes the
 * place of the per-entry unlink, so a test can force one file to fail.
 */
#include "platform/base/FileTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/base/Paths.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

TEST(FileTreeTest, RemovesReadOnlyHiddenAndNestedEntries) {
    test::TempDir dir;
    const std::string root = dir.File("stage");
    mkdir(root.c_str(), 0700);
    test::WriteFileBytes(JoinPath(root, "ro.jpg"), "a");
    chmod(JoinPath(root, "ro.jpg").c_str(), 0400);
    test::WriteFileBytes(JoinPath(root, ".hidden"), "b");
    mkdir(JoinPath(root, "sub").c_str(), 0700);
    test::WriteFileBytes(JoinPath(root, "sub/c.txt"), "c");
    // The mode is changed only after c.txt is written, since a 0500 folder takes no new entries;
    // the expectations below then show RemoveTree empties a folder its owner cannot write to.
    chmod(JoinPath(root, "sub").c_str(), 0500);  // read-only folder: emptied all the same

    std::vector<std::string> kept;
    RemoveTreeOptions options;
    options.onFileKept = [&](const std::string& p) { kept.push_back(p); };
    // The root is given with a trailing slash and still goes; an empty `kept` shows onFileKept is
    // called only when a file stays.
    EXPECT_TRUE(RemoveTree(root + "/", options));
    EXPECT_FALSE(test::PathExists(root));
    EXPECT_TRUE(kept.empty());
}

TEST(FileTreeTest, RemovesLinksWithoutFollowingThem) {
    test::TempDir dir;
    const std::string outside = dir.File("outside");
    mkdir(outside.c_str(), 0700);
    test::WriteFileBytes(JoinPath(outside, "precious.jpg"), "keep me");
    const std::string root = dir.File("stage");
    mkdir(root.c_str(), 0700);
    symlink(outside.c_str(), JoinPath(root, "link").c_str());
    // Both links point outside the tree, one at a folder and one at a file, so following either
    // would reach precious.jpg.
    symlink(JoinPath(outside, "precious.jpg").c_str(), JoinPath(root, "file-link").c_str());

    EXPECT_TRUE(RemoveTree(root));
    EXPECT_FALSE(test::PathExists(root));
    EXPECT_EQ(test::ReadFileBytes(JoinPath(outside, "precious.jpg")), "keep me");

    // A link given as the tree itself, even with a trailing slash, is removed as a link.
    const std::string link = dir.File("top-link");
    symlink(outside.c_str(), link.c_str());
    EXPECT_TRUE(RemoveTree(link + "/"));
    EXPECT_FALSE(test::PathExists(link));
    EXPECT_TRUE(test::PathExists(JoinPath(outside, "precious.jpg")));
}

TEST(FileTreeTest, MissingPathIsAlreadyGone) {
    test::TempDir dir;
    EXPECT_TRUE(RemoveTree(dir.File("nothing-here")));
    // "/" and "" are refused with false rather than taken as already gone.
    EXPECT_FALSE(RemoveTree("/"));
    EXPECT_FALSE(RemoveTree(""));
}

TEST(FileTreeTest, FileThatResistsIsReportedAndTheRestGoes) {
    test::TempDir dir;
    const std::string root = dir.File("stage");
    mkdir(root.c_str(), 0700);
    for (const char* name : {"1_Image.jpg", "locked.jpg", "Names.txt"}) {
        test::WriteFileBytes(JoinPath(root, name), name);
    }
    std::vector<std::string> kept;
    RemoveTreeOptions options;
    options.onFileKept = [&](const std::string& p) { kept.push_back(p); };
    // The hook has unlinkat's shape, a folder descriptor and an entry name; locked.jpg fails with
    // EBUSY, and every other entry goes through the real unlinkat with flags 0.
    options.unlinkEntry = [](int fd, const char* name) {
        if (std::strcmp(name, "locked.jpg") == 0) {
            errno = EBUSY;
            return -1;
        }
        return unlinkat(fd, name, 0);
    };
    // The call reports false because one file stayed, yet the other files are still removed, so
    // removal goes on past a failure and reports just the full path of the one that resisted.
    EXPECT_FALSE(RemoveTree(root, options));
    EXPECT_EQ(kept, std::vector<std::string>{JoinPath(root, "locked.jpg")});
    EXPECT_TRUE(test::PathExists(JoinPath(root, "locked.jpg")));
    EXPECT_FALSE(test::PathExists(JoinPath(root, "Names.txt")));
}

}  // namespace
}  // namespace kn
