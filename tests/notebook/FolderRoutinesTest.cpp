/*
 * Tests DeleteFolderTree and CountFiles on real temporary folders. A MessageRecorder is installed
 * through ScopedNotifier to catch every message the routines show. The deletion tests expect no
 * messages except when an injected unlink function fails for one file. The CountFiles tests pin
 * which names a mask matches: "*" and "?" are wildcards, brackets are not, and links count while
 * folders do not.
 */
#include "notebook/FolderRoutines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

// Keeps every shown text in order, so a test can compare the exact list.
class MessageRecorder : public INotifier {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

TEST(FolderRoutinesTest, DeleteFolderTreeRemovesEverythingButFollowsNoLink) {
    test::TempDir dir;
    const std::string outside = dir.File("outside");
    mkdir(outside.c_str(), 0700);
    test::WriteFileBytes(JoinPath(outside, "precious.jpg"), "keep");
    const std::string stage = dir.File("stage");
    mkdir(stage.c_str(), 0700);
    test::WriteFileBytes(JoinPath(stage, "readonly.jpg"), "r");
    chmod(JoinPath(stage, "readonly.jpg").c_str(), 0444);
    test::WriteFileBytes(JoinPath(stage, ".hidden.jpg"), "h");
    mkdir(JoinPath(stage, "sub").c_str(), 0700);
    test::WriteFileBytes(JoinPath(stage, "sub/Names.txt"), "n");
    // sub loses its write permission after Names.txt is written; unlinking inside sub needs that
    // permission, yet the whole tree is expected gone.
    chmod(JoinPath(stage, "sub").c_str(), 0500);
    // A link to a folder outside the tree, which must be removed as a link without anything behind
    // it being deleted.
    symlink(outside.c_str(), JoinPath(stage, "link").c_str());

    MessageRecorder recorder;
    ScopedNotifier scoped(recorder);
    // The trailing slash checks that a folder path ending in "/" is accepted.
    EXPECT_TRUE(DeleteFolderTree(stage + "/"));
    EXPECT_FALSE(test::PathExists(stage));
    EXPECT_EQ(test::ReadFileBytes(JoinPath(outside, "precious.jpg")), "keep");
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(FolderRoutinesTest, DeleteFolderTreeLeavesWhatIsNoFolderAlone) {
    test::TempDir dir;
    const std::string outside = dir.File("outside");
    mkdir(outside.c_str(), 0700);
    test::WriteFileBytes(JoinPath(outside, "precious.jpg"), "keep");
    symlink(outside.c_str(), dir.File("link").c_str());
    test::WriteFileBytes(dir.File("file.txt"), "file");

    MessageRecorder recorder;
    ScopedNotifier scoped(recorder);
    for (const std::string& path :
         {dir.File("missing"), dir.File("link"), dir.File("link/"), dir.File("file.txt")}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(DeleteFolderTree(path));
    }
    EXPECT_EQ(test::FolderNames(dir.Path()),
              (std::set<std::string>{"file.txt", "link", "outside"}));
    EXPECT_EQ(test::FolderNames(outside), std::set<std::string>{"precious.jpg"});
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(FolderRoutinesTest, FileThatCannotBeDeletedGivesOneMessageAndTheRestGoes) {
    test::TempDir dir;
    const std::string stage = dir.File("stage");
    mkdir(stage.c_str(), 0700);
    mkdir(JoinPath(stage, "sub").c_str(), 0700);
    for (const char* name : {"1_Image.jpg", "2_Image.jpg", "Notes.txt", "sub/3_Image.jpg"}) {
        test::WriteFileBytes(JoinPath(stage, name), name);
    }
    // Stands for a file another program holds open, which root cannot provoke.
    const auto unlinkEntry = [](int folderFd, const char* name) {
        if (std::strcmp(name, "2_Image.jpg") == 0) {
            errno = EBUSY;
            return -1;
        }
        return unlinkat(folderFd, name, 0);
    };

    MessageRecorder recorder;
    ScopedNotifier scoped(recorder);
    // The routine still returns true while one file stays.
    EXPECT_TRUE(DeleteFolderTree(stage, unlinkEntry));
    EXPECT_EQ(recorder.messages,
              std::vector<std::string>{"Could NOT delete " + JoinPath(stage, "2_Image.jpg")});
    // Only the file that could not go remains, so stage itself stays as its folder.
    EXPECT_EQ(test::FolderNames(stage), std::set<std::string>{"2_Image.jpg"});
}

TEST(FolderRoutinesTest, CountFilesCountsMatchingNonFolders) {
    test::TempDir dir;
    const std::string stage = dir.File("stage");
    mkdir(stage.c_str(), 0700);
    for (const char* name : {"1_Image.jpg", "2_Image.jpg", "10_Image.jpg", ".hidden.jpg",
                             "Names.txt", "photo.JPG", "a[1].jpg"}) {
        test::WriteFileBytes(JoinPath(stage, name), "x");
    }
    chmod(JoinPath(stage, "1_Image.jpg").c_str(), 0444);
    mkdir(JoinPath(stage, "x.jpg").c_str(), 0700);
    symlink(JoinPath(stage, "1_Image.jpg").c_str(), JoinPath(stage, "link.jpg").c_str());

    const struct {
        std::string mask;
        int count;
    } cases[] = {
        {JoinPath(stage, "*.jpg"), 6},  // 3 images, the hidden one, a[1].jpg, the link
        {JoinPath(stage, "?_Image.jpg"), 2}, {JoinPath(stage, "*_Image.jpg"), 3},
        {JoinPath(stage, "a[1].jpg"), 1},  // brackets are no wildcard
        {JoinPath(stage, "*"), 8},           {JoinPath(stage, "Names.txt"), 1},
        {JoinPath(stage, "x.jpg"), 0},  // a folder
        {JoinPath(stage, "*.png"), 0},       {dir.File("missing/*.jpg"), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountFiles(c.mask), c.count) << c.mask;
    }
}

TEST(FolderRoutinesTest, CountFilesOfAStagingFolder) {
    test::TempDir dir;
    for (const char* name : {"1_Image.jpg", "2_Image.jpg", "3_Image.jpg", ".4_Image.jpg"}) {
        test::WriteFileBytes(dir.File(name), "x");
    }
    mkdir(dir.File("x.jpg").c_str(), 0700);
    // Three images plus the hidden .4_Image.jpg make 4; the folder named x.jpg is not counted.
    EXPECT_EQ(CountFiles(dir.File("*.jpg")), 4);
}

}  // namespace
}  // namespace kn
