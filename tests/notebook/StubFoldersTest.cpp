/*
 * Tests the checks on the staging folder that the stub passes through KELVO_NOTEBOOK_STAGING. Each
 * case sets the variable through ScopedVariable and expects StubStagingFolder to return the folder
 * or throw an Error whose text holds a given phrase. The cases cover folders under the cache root,
 * a folder under $XDG_RUNTIME_DIR, a folder owned by another user, and paths that do not exist,
 * which must be refused without creating the cache home.
 */
#include "notebook/StubFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "notebook/NotebookExeNames.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

// Sets or unsets an environment variable for one scope and restores its earlier state, set or
// unset, on destruction.
class ScopedVariable {
public:
    // A null value unsets the variable rather than setting it to an empty string.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            wasSet_ = true;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (wasSet_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name it points to must outlive this object.
    const char* name_;
    std::string old_;
    // Tells the destructor whether to restore old_ or unset the variable.
    bool wasSet_ = false;
};

TEST(StubFoldersTest, TakesOnlyAFolderTheStubMade) {
    struct Case {
        const char* name;
        // Returns the value of KELVO_NOTEBOOK_STAGING (nullptr: unset) for a cache root that
        // holds a stub's folder, and a temporary folder outside it.
        std::function<const char*(const std::string& made, const std::string& outside,
                                  std::string& keep)>
            arrange;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"the stub's folder", [](auto& made, auto&, auto&) { return made.c_str(); }, nullptr},
        {"with a trailing slash",
         [](auto& made, auto&, auto& keep) { return (keep = made + "/").c_str(); }, nullptr},
        {"variable not set", [](auto&, auto&, auto&) -> const char* { return nullptr; },
         "KELVO_NOTEBOOK_STAGING is not set"},
        {"variable empty", [](auto&, auto&, auto&) { return ""; },
         "KELVO_NOTEBOOK_STAGING is not set"},
        {"a folder outside the cache root",
         [](auto&, auto& outside, auto& keep) {
             // The name has the stub's prefix but the folder is outside the cache root, so the
             // name alone must not be enough.
             keep = JoinPath(outside, "KelvoNotebook_Temp.abc");
             mkdir(keep.c_str(), 0700);
             return keep.c_str();
         },
         "not in the cache folder"},
        {"a relative path",
         [](auto& made, auto&, auto& keep) { return (keep = FileNameOf(made)).c_str(); },
         "not in the cache folder"},
        {"the cache root itself",
         [](auto& made, auto&, auto& keep) { return (keep = FolderOf(made)).c_str(); },
         "its name does not start"},
        {"a climb out of the cache root",
         [](auto& made, auto&, auto& keep) { return (keep = made + "/..").c_str(); },
         "its name does not start"},
        {"another name",
         [](auto& made, auto&, auto& keep) {
             // Sits in the right place under another name, so the place alone must not be enough
             // either.
             keep = JoinPath(FolderOf(made), "Temp_Kelvo_Notebook.abc");
             mkdir(keep.c_str(), 0700);
             return keep.c_str();
         },
         "its name does not start"},
        {"a symbolic link to the stub's folder",
         [](auto& made, auto&, auto& keep) {
             keep = JoinPath(FolderOf(made), "KelvoNotebook_Temp.link");
             // The link has the stub's prefix and sits in the cache root, so only the link check
             // can refuse it.
             symlink(made.c_str(), keep.c_str());
             return keep.c_str();
         },
         "symbolic link"},
        {"a file",
         [](auto& made, auto&, auto& keep) {
             keep = JoinPath(FolderOf(made), "KelvoNotebook_Temp.file");
             test::WriteFileBytes(keep, "x");
             return keep.c_str();
         },
         "not a folder"},
        {"a missing folder",
         [](auto& made, auto&, auto& keep) { return (keep = made + "x").c_str(); },
         "cannot read it"},
        {"open to others",
         [](auto& made, auto&, auto&) {
             // Widens the stub's own folder, so the mode check is the only thing left to refuse
             // it.
             chmod(made.c_str(), 0755);
             return made.c_str();
         },
         "mode 0755"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh home, outside folder and stub folder, so a chmod or link made by
        // one case never reaches the next.
        test::ScopedUserHome home;
        test::TempDir outside;
        PrivateFolder made(kNotebookTempPrefix);
        // Owns the string that the returned pointer refers to, so it is declared before arrange
        // and outlives the variable being set.
        std::string keep;
        const char* value = c.arrange(made.Path(), outside.Path(), keep);
        // Set after arrange, so files, links and modes are already in place when the check reads
        // the variable.
        ScopedVariable variable(kStagingVariable, value);
        if (!c.message) {
            // Compares the path of a file inside the folder, so a case passes only when the
            // returned folder is the stub's own.
            EXPECT_EQ(JoinPath(StubStagingFolder(), "x"), made.File("x"));
            continue;
        }
        try {
            StubStagingFolder();
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Where the cache's file system does not let programs run, the stub works under
// $XDG_RUNTIME_DIR; a folder it made there is taken only while that variable names its place.
TEST(StubFoldersTest, TakesAFolderTheStubMadeUnderTheRuntimeFolder) {
    const struct {
        const char* name;
        bool variableNamesIt;
    } cases[] = {{"XDG_RUNTIME_DIR names its place", true},
                 {"XDG_RUNTIME_DIR names another folder", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedUserHome home;
        test::TempDir runtimeDir;
        test::TempDir other;
        ScopedVariable variable("XDG_RUNTIME_DIR", runtimeDir.Path().c_str());
        // Made while XDG_RUNTIME_DIR names runtimeDir, so the folder lands there before the
        // variable is pointed elsewhere.
        PrivateFolder made(RuntimeDirRoot(), kNotebookTempPrefix);
        // Points the variable at runtimeDir again or at another folder, leaving the made folder
        // where it is.
        ScopedVariable named("XDG_RUNTIME_DIR",
                             (c.variableNamesIt ? runtimeDir : other).Path().c_str());
        ScopedVariable staging(kStagingVariable, made.Path().c_str());
        if (c.variableNamesIt) {
            EXPECT_EQ(StubStagingFolder(), made.Path());
        } else {
            EXPECT_THROW(StubStagingFolder(), Error);
        }
    }
}

TEST(StubFoldersTest, RefusesAFolderOfAnotherUser) {
    // Handing a folder to another owner with chown needs root.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder away";
    test::ScopedUserHome home;
    PrivateFolder made(kNotebookTempPrefix);
    // Gives the folder to an id other than root's, the user running the test.
    ASSERT_EQ(chown(made.Path().c_str(), 12345, 12345), 0);
    try {
        CheckStubFolder(made.Path());
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("another user"), std::string::npos) << e.what();
    }
}

TEST(StubFoldersTest, ChecksCreateNothing) {
    test::ScopedUserHome home;
    const std::string root = CacheRootPath();
    for (const std::string& path :
         {JoinPath(root, "KelvoNotebook_Temp.abc"), std::string("/tmp/KelvoNotebook_Temp.abc")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(CheckStubFolder(path), Error);
        // The cache home must still be missing after a refused check, so the check creates no
        // folders.
        EXPECT_FALSE(test::PathExists(home.CacheHome()));
    }
}

}  // namespace
}  // namespace kn
