/*
 * Checks the path helpers and the home and cache folder lookups, including the password-file
 * fallback. It also covers PrivateFolder, a fresh folder under CacheRoot that is removed with its
 * contents when the object goes out of scope, unless Release is called first. test::ScopedUserHome
 * supplies the home and cache home folders. CacheRoot creates kelvonotebook there with mode 0700,
 * and throws Error when that entry is a link or writable by group or others. A PrivateFolder that
 * cannot be fully removed is reported through the notifier installed by ScopedNotifier.
 */
#include "platform/base/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>

#include "platform/base/Error.h"
#include "platform/base/FileTree.h"
#include "tests/support/Recorders.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

TEST(PathsTest, JoinPathPutsOneSlashBetween) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/a/b", "c.jpg", "/a/b/c.jpg"},
        {"/a/b/", "c.jpg", "/a/b/c.jpg"},
        {"/a/b//", "/c", "/a/b/c"},
        {"/", "c", "/c"},
        {"", "c", "c"},
        {"rel", "c", "rel/c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder;
}

TEST(PathsTest, FileNameAndFolder) {
    EXPECT_EQ(FileNameOf("/a/b/c.jpg"), "c.jpg");
    EXPECT_EQ(FileNameOf("c.jpg"), "c.jpg");
    EXPECT_EQ(FolderOf("/a/b/c.jpg"), "/a/b");
    EXPECT_EQ(FolderOf("/c.jpg"), "/");
    // A bare name has "." as its folder, and a file at the top has "/".
    EXPECT_EQ(FolderOf("c.jpg"), ".");
}

TEST(PathsTest, BareFileNames) {
    for (const char* good : {"a", "1_Image.jpg", ".hidden", "a..b", "Фото"}) {
        EXPECT_TRUE(IsBareFileName(good)) << good;
    }
    // string_view keeps the NUL at index 3; as a C string the name would end at "nul" and pass.
    for (std::string_view bad :
         {std::string_view(""), std::string_view("."), std::string_view(".."),
          std::string_view("a/b"), std::string_view("..\\x"), std::string_view("/abs"),
          std::string_view("nul\0x", 5)}) {
        EXPECT_FALSE(IsBareFileName(bad)) << bad;
    }
}

TEST(PathsTest, CacheRootIsAPrivateFolderUnderTheCacheHome) {
    test::ScopedUserHome home;
    const std::string root = CacheRoot();
    EXPECT_EQ(root, JoinPath(home.CacheHome(), "kelvonotebook"));
    struct stat st;
    ASSERT_EQ(lstat(root.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second call finds the folder already made and returns the same path.
    EXPECT_EQ(CacheRoot(), root);  // a second call takes the folder as it is
}

TEST(PathsTest, CacheRootFallsBackToHomeWithoutXdgCacheHome) {
    test::ScopedUserHome home;
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(CacheRoot(), JoinPath(home.Home(), ".cache/kelvonotebook"));
}

// Without HOME the home folder comes from the password file, read directly: a statically linked
// program must not load the system's name services.
TEST(PathsTest, TheHomeFolderFallsBackToThePasswordFile) {
    test::TempDir folder;
    const std::string file = folder.File("passwd");
    test::WriteFileBytes(file,
                         "root:x:0:0:root:/root:/bin/bash\n"
                         "# a comment\n"
                         "ann:x:1000:1000:Ann,,,:/home/ann:/bin/bash\n"
                         "short:x:1001\n"
                         "rel:x:1002:1002::home/rel:/bin/sh\n"
                         "nohome:x:1003:1003:::/bin/sh\n"
                         "last:x:1004:1004::/srv/last");
    const struct {
        uid_t uid;
        const char* home;
    } cases[] = {{0, "/root"}, {1000, "/home/ann"}, {1001, ""}, {1002, ""},
                 {1003, ""},   {1004, "/srv/last"}, {100, ""},  {10000, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        EXPECT_EQ(PasswordFileHome(c.uid, file), c.home);
    }
    EXPECT_EQ(PasswordFileHome(0, folder.File("missing")), "");

    test::ScopedUserHome home;
    EXPECT_EQ(HomeFolder(), home.Home());
    // Unset, empty or relative HOME each fall back to the password file for the real uid. The
    // expectation adapts because the running user's entry is not known ahead, and HomeFolder
    // throws when that entry gives nothing.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(value ? value : "unset");
        if (value)
            setenv("HOME", value, 1);
        else
            unsetenv("HOME");
        const std::string fromFile = PasswordFileHome(getuid());
        if (fromFile.empty()) {
            EXPECT_THROW(HomeFolder(), Error);
        } else {
            EXPECT_EQ(HomeFolder(), fromFile);
            unsetenv("XDG_CACHE_HOME");
            // With XDG_CACHE_HOME unset, the cache path is built on the home taken from the
            // password file.
            EXPECT_EQ(CacheRootPath(), JoinPath(fromFile, ".cache/kelvonotebook"));
        }
    }
}

TEST(PathsTest, CacheRootRefusesASymbolicLink) {
    test::ScopedUserHome home;
    test::TempDir elsewhere;
    mkdir(home.CacheHome().c_str(), 0700);
    // The link points at an existing folder, yet CacheRoot throws rather than use it.
    ASSERT_EQ(
        symlink(elsewhere.Path().c_str(), JoinPath(home.CacheHome(), "kelvonotebook").c_str()), 0);
    EXPECT_THROW(CacheRoot(), Error);
}

// Anyone who may write into the cache root could put folders there for the programs to load or
// take theirs away; its owner alone may.
TEST(PathsTest, CacheRootMustNotBeWritableByOthers) {
    const struct {
        mode_t mode;
        bool accepted;
    } cases[] = {{0700, true},  {0750, true},  {0755, true},  {0500, true},
                 {0777, false}, {0770, false}, {0702, false}, {0720, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        test::ScopedUserHome home;
        const std::string root = JoinPath(home.CacheHome(), "kelvonotebook");
        mkdir(home.CacheHome().c_str(), 0700);
        ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
        ASSERT_EQ(chmod(root.c_str(), c.mode), 0);
        if (c.accepted) {
            EXPECT_EQ(CacheRoot(), root);
        } else {
            try {
                CacheRoot();
                ADD_FAILURE() << "accepted";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find("open to others"), std::string::npos)
                    << e.what();
            }
            // PrivateFolder places its folder under CacheRoot, so it fails the same way.
            EXPECT_THROW(PrivateFolder("Temp_Kelvo_Notebook"), Error);
        }
        chmod(root.c_str(), 0700);
    }
}

TEST(PathsTest, PrivateFolderIsFreshAndGoesAwayWithItsContents) {
    test::ScopedUserHome home;
    std::string path;
    {
        PrivateFolder a("Temp_Kelvo_Notebook");
        PrivateFolder b("Temp_Kelvo_Notebook");
        path = a.Path();
        // Two folders made with the same prefix get distinct names.
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_EQ(FolderOf(path), CacheRoot());
        EXPECT_EQ(FileNameOf(path).rfind("Temp_Kelvo_Notebook", 0), 0u);
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // A read-only subfolder holding nothing still goes with the rest at the closing brace.
        mkdir(a.File("sub").c_str(), 0500);
        test::WriteFileBytes(a.File("1_Image.jpg"), "x");
    }
    EXPECT_FALSE(test::PathExists(path));
}

// A private folder that cannot be removed is not left behind silently: it is named once, with
// "Could NOT delete ", whatever it still holds.
TEST(PathsTest, APrivateFolderThatCannotBeRemovedIsReported) {
    test::ScopedUserHome home;
    test::MessageRecorder messages;
    ScopedNotifier notifierScope(messages);
    std::string path;
    {
        // Files named "busy" resist removal, as a file on a busy or read-only mount would.
        SetPrivateFolderUnlinkForTesting([](int folderFd, const char* name) {
            if (std::string(name) == "busy") {
                errno = EBUSY;
                return -1;
            }
            return unlinkat(folderFd, name, 0);
        });
        PrivateFolder folder("Temp_Kelvo_Notebook");
        path = folder.Path();
        mkdir(folder.File("sub").c_str(), 0700);
        test::WriteFileBytes(folder.File("sub/busy"), "x");
        test::WriteFileBytes(folder.File("busy"), "x");
        test::WriteFileBytes(folder.File("1_Image.jpg"), "x");
    }
    SetPrivateFolderUnlinkForTesting(nullptr);
    // Two files resisted, yet only one message names the top folder.
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Could NOT delete " + path});
    EXPECT_FALSE(test::PathExists(JoinPath(path, "1_Image.jpg")));
    EXPECT_TRUE(test::PathExists(JoinPath(path, "busy")));
    // With the real unlink back, RemoveTree clears what was left.
    EXPECT_TRUE(RemoveTree(path));

    // Removed whole, nothing is said.
    { PrivateFolder folder("Temp_Kelvo_Notebook"); }
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST(PathsTest, ReleasedPrivateFolderStays) {
    test::ScopedUserHome home;
    std::string path;
    {
        PrivateFolder a("Kept");
        // Release hands back the path, and the destructor then leaves the folder in place.
        path = a.Release();
    }
    EXPECT_TRUE(test::PathExists(path));
}

}  // namespace
}  // namespace kn
