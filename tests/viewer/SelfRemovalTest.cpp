/*
 * Checks SelfRemoval, which decides when the viewer starts whether it may later delete its own
 * program and folder, and then deletes them only if they are still what it decided on. Decide
 * takes a ProgramFile (path, device and inode) and the staging value. Armed reports the decision,
 * and Perform does the removal and returns whether the program went. Each case places a program
 * the way the stub does, may change the folder before Decide and again after it, and then checks
 * what Perform removed and that whatever is left keeps its bytes.
 */
#include "viewer/SelfRemoval.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

#include "notebook/NotebookExeNames.h"
#include "platform/base/Paths.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

// A viewer program placed as the stub places it: alone, mode 0700, in a private folder of its own
// under the cache root.
struct PlacedViewer {
    std::string folder;
    ProgramFile program;

    // Device and inode are recorded from stat after writing, so a later file at the same path with
    // another inode counts as a different program.
    explicit PlacedViewer(const std::string& parent) {
        folder = PrivateFolder(parent, kViewerFolderPrefix).Release();
        program.path = JoinPath(folder, kViewerProgramName);
        test::WriteFileBytes(program.path, "viewer program");
        chmod(program.path.c_str(), 0700);
        struct stat st;
        EXPECT_EQ(stat(program.path.c_str(), &st), 0);
        program.device = st.st_dev;
        program.inode = st.st_ino;
    }
};

TEST(SelfRemovalTest, RemovesOnlyTheProgramTheStubPlaced) {
    struct Case {
        const char* name;
        const char* staging;  // KELVO_NOTEBOOK_STAGING as the viewer saw it
        bool underCacheRoot;
        std::function<void(PlacedViewer&)> before;  // before the viewer starts
        std::function<void(PlacedViewer&)> after;   // while the viewer runs
        bool armed;
        bool programRemoved;
        bool folderRemoved;
    } cases[] = {
        {"started by the stub", "/staging", true, nullptr, nullptr, true, true, true},
        {"another file beside it", "/staging", true, nullptr,
         [](PlacedViewer& v) { test::WriteFileBytes(JoinPath(v.folder, "other"), "x"); }, true,
         true, false},
        {"started without the stub", nullptr, true, nullptr, nullptr, false, false, false},
        {"staging variable empty", "", true, nullptr, nullptr, false, false, false},
        {"a folder outside the cache root", "/staging", false, nullptr, nullptr, false, false,
         false},
        {"a folder open to others", "/staging", true,
         [](PlacedViewer& v) { chmod(v.folder.c_str(), 0755); }, nullptr, false, false, false},
        {"program replaced by a link", "/staging", true, nullptr,
         [](PlacedViewer& v) {
             // The link target sits beside the folder, outside it, so removing the folder cannot
             // take it along. The check at the end of the loop confirms its bytes are untouched.
             const std::string other = JoinPath(FolderOf(v.folder), "target");
             test::WriteFileBytes(other, "not ours");
             unlink(v.program.path.c_str());
             symlink(other.c_str(), v.program.path.c_str());
         },
         true, false, false},
        {"program replaced by another file", "/staging", true, nullptr,
         [](PlacedViewer& v) {
             const std::string other = JoinPath(v.folder, "new");
             test::WriteFileBytes(other, "another program");
             // rename keeps the path but brings another inode, so Perform must leave the new file
             // in place.
             rename(other.c_str(), v.program.path.c_str());
         },
         true, false, false},
        {"folder replaced while running", "/staging", true, nullptr,
         [](PlacedViewer& v) {
             // The folder is moved away and a new one made at the same path with a same-named
             // program, so only device and inode tell them apart.
             const std::string moved = v.folder + ".moved";
             rename(v.folder.c_str(), moved.c_str());
             mkdir(v.folder.c_str(), 0700);
             test::WriteFileBytes(v.program.path, "another program");
         },
         true, false, false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedUserHome home;
        test::TempDir outside;
        // A new home is set up for each case before CacheRoot is read, and the "outside" case
        // places the folder in an unrelated temporary folder instead.
        PlacedViewer viewer(c.underCacheRoot ? CacheRoot() : outside.Path());
        if (c.before)
            c.before(viewer);
        // Decide runs between `before` and `after`, like the check at start-up, while `after`
        // models changes made while the viewer runs.
        const SelfRemoval removal = SelfRemoval::Decide(viewer.program, c.staging);
        EXPECT_EQ(removal.Armed(), c.armed);
        if (c.after)
            c.after(viewer);
        // The bytes are read after `after`, so the comparison below shows that Perform left a
        // replacement exactly as it found it.
        const std::string programBefore = test::PathExists(viewer.program.path)
                                              ? test::ReadFileBytes(viewer.program.path)
                                              : std::string();

        EXPECT_EQ(removal.Perform(), c.programRemoved);
        EXPECT_EQ(!test::PathExists(viewer.program.path), c.programRemoved);
        // In the "another file beside it" case, the program goes but the folder stays, because it
        // is not empty.
        EXPECT_EQ(!test::PathExists(viewer.folder), c.folderRemoved);
        if (!c.programRemoved && test::PathExists(viewer.program.path)) {
            EXPECT_EQ(test::ReadFileBytes(viewer.program.path), programBefore);
        }
        // A link's target is never what gets removed.
        const std::string target = JoinPath(FolderOf(viewer.folder), "target");
        if (test::PathExists(target)) {
            EXPECT_EQ(test::ReadFileBytes(target), "not ours");
        }
    }
}

TEST(SelfRemovalTest, TheRunningProgramIsThisTestProgram) {
    const ProgramFile self = RunningProgramFile();
    struct stat st;
    ASSERT_EQ(stat(self.path.c_str(), &st), 0) << self.path;
    EXPECT_EQ(st.st_dev, self.device);
    EXPECT_EQ(st.st_ino, self.inode);
    // The running program is this test binary, so its file name is the test target's name.
    EXPECT_EQ(FileNameOf(self.path), "viewercore_test");
    // Run as a test, not from a stub's folder: nothing would be removed.
    EXPECT_FALSE(SelfRemoval::ForThisProcess().Armed());
}

}  // namespace
}  // namespace kn
