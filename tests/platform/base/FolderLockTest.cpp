#include "platform/base/FolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/base/Paths.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::PathExists;

// Runs `work` in a child process that is then killed with SIGKILL, as a user or the system
// would kill a save or an open half way; returns the text the child reported through a pipe.
template <class Work>
std::string RunAndKill(Work work) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string report = work();
        if (write(fds[1], report.data(), report.size()) < 0)
            _exit(2);
        close(fds[1]);
        raise(SIGKILL);
        _exit(3);
    }
    close(fds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    return report;
}

TEST(FolderLockTest, PrivateFolderHoldsALockedLockFile) {
    test::ScopedUserHome home;
    PrivateFolder folder("Temp_Kelvo_Notebook");
    EXPECT_TRUE(folder.Lock().Held());
    struct stat st;
    ASSERT_EQ(lstat(folder.File(kFolderLockName).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(SweepStaleFolders(CacheRoot()), 0);
    EXPECT_TRUE(PathExists(folder.File(kFolderLockName)));
}

TEST(FolderLockTest, FoldersOfKilledProcessesAreSweptAndLiveOnesStay) {
    test::ScopedUserHome home;
    PrivateFolder live("Temp_Kelvo_Notebook");
    const std::string killed = RunAndKill([] {
        PrivateFolder staging("Temp_Kelvo_Notebook");
        test::WriteFileBytes(staging.File("1_Image.jpg"), std::string(1 << 16, 'x'));
        mkdir(staging.File("images").c_str(), 0700);
        return staging.Release();
    });
    // A folder that a process left before it could make its lock file, or that an older version
    // of the programs left.
    const std::string unlocked = JoinPath(CacheRoot(), "KelvoNotebook_Temp.Ab3dE9");
    ASSERT_EQ(mkdir(unlocked.c_str(), 0700), 0);
    test::WriteFileBytes(JoinPath(unlocked, "CompNotebook.kvt"), "x");
    ASSERT_TRUE(PathExists(killed));

    EXPECT_EQ(SweepStaleFolders(CacheRoot()), 2);
    EXPECT_FALSE(PathExists(killed));
    EXPECT_FALSE(PathExists(unlocked));
    EXPECT_TRUE(PathExists(live.File(kFolderLockName)));
}

// The stub hands its lock on to the viewer: a viewer still running after its stub was killed
// keeps its folder in use.
TEST(FolderLockTest, AProgramStartedFromAFolderKeepsItInUseAfterItsStarterIsGone) {
    test::ScopedUserHome home;
    FolderLock lock;
    const std::string folder = MakeLockedFolder(CacheRoot(), "KelvoNotebook_Temp_Viewer", lock);
    const pid_t viewer = test::StartLockHolder(lock);
    ASSERT_GT(viewer, 0);

    EXPECT_EQ(SweepStaleFolders(CacheRoot()), 0);
    EXPECT_TRUE(PathExists(folder));

    kill(viewer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(viewer, &status, 0), viewer);
    EXPECT_EQ(SweepStaleFolders(CacheRoot()), 1);
    EXPECT_FALSE(PathExists(folder));
}

TEST(FolderLockTest, SweepTouchesOnlyRealFoldersItMadeAndFollowsNoLink) {
    test::ScopedUserHome home;
    test::TempDir outside;
    const std::string root = CacheRoot();
    const std::string victim = outside.File("victim.XyZ123");
    ASSERT_EQ(mkdir(victim.c_str(), 0700), 0);
    test::WriteFileBytes(JoinPath(victim, "photo.jpg"), "keep me");
    test::WriteFileBytes(outside.File("lockfile"), "");

    const auto folder = [&](const std::string& name) {
        const std::string path = JoinPath(root, name);
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
        return path;
    };
    const std::string kept[] = {
        // Not names that a private folder gets.
        folder("notes"),
        folder("Temp_Kelvo_Notebook.abc12"),
        folder("Temp_Kelvo_Notebook.abc1234"),
        folder("Temp_Kelvo_Notebook-abc123"),
    };
    // A lock file that is a link is never opened through.
    const std::string linkedLock = folder("Temp_Kelvo_Notebook.Lnk001");
    ASSERT_EQ(symlink(outside.File("lockfile").c_str(), JoinPath(linkedLock, ".lock").c_str()), 0);
    // A file and a link named like private folders.
    const std::string file = JoinPath(root, "Temp_Kelvo_Notebook.File01");
    test::WriteFileBytes(file, "x");
    const std::string link = JoinPath(root, "Temp_Kelvo_Notebook.Link01");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);

    EXPECT_EQ(SweepStaleFolders(root), 0);
    for (const std::string& path : kept)
        EXPECT_TRUE(PathExists(path)) << path;
    EXPECT_TRUE(PathExists(linkedLock));
    EXPECT_TRUE(PathExists(file));
    EXPECT_TRUE(PathExists(link));
    EXPECT_EQ(test::ReadFileBytes(JoinPath(victim, "photo.jpg")), "keep me");

    // A root that is itself a link is not swept: the folder it points to is not ours to clean.
    const std::string linkedRoot = outside.File("root-link");
    ASSERT_EQ(symlink(outside.Path().c_str(), linkedRoot.c_str()), 0);
    EXPECT_EQ(SweepStaleFolders(linkedRoot), 0);
    EXPECT_TRUE(PathExists(victim));
}

}  // namespace
}  // namespace kn
