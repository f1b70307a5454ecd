// A notebook executable published here runs in a minimal Debian system that has no Qt, no
// ImageMagick and no ICU: the executable carries what its viewer needs. On a system whose C
// library is older (Debian 11), or that has none, its stub still starts and says why the viewer
// cannot run there. The minimal systems are made once with debootstrap and kept under the
// machine's cache folder for later runs; each run enters one with chroot in a mount namespace of
// its own (for /proc), the viewer on Qt's offscreen platform. A test is skipped, saying so, only
// when Debian's package mirror cannot be reached.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <csignal>

#include <optional>
#include <thread>

#include "editor/EditorProgram.h"
#include "notebook/NotebookExeNames.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"
#include "tests/support/ChildExit.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

constexpr char kMirror[] = "http://deb.debian.org/debian";

// How a minimal system is made: debootstrap's command, a command run in it afterwards (or
// nullptr), and the name it is kept under.
struct RootRecipe {
    const char* debootstrap;
    const char* after;
    const char* name;
};
// Debian 12. Every desktop has the graphics driver interfaces, which the executable does not
// carry. Mesa's drivers bring ICU along (through LLVM and libxml2): it is taken out again, for the
// viewer must get by with the ICU it carries.
constexpr RootRecipe kBookworm{
    "debootstrap --variant=minbase --include=libegl1,libgl1,libopengl0 bookworm",
    "dpkg --purge --force-depends libicu72", "bookworm-minbase-gl"};
// Debian 11, whose C library (2.31) is older than the build machine's.
constexpr RootRecipe kBullseye{"debootstrap --variant=minbase bullseye", nullptr,
                               "bullseye-minbase"};

// What debootstrap says when the mirror cannot be reached.
constexpr const char* kUnreachable[] = {"Failed getting release file",
                                        "Temporary failure resolving",
                                        "Could not resolve",
                                        "Network is unreachable",
                                        "Connection refused",
                                        "Connection timed out",
                                        "Failed to connect"};

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.rfind(prefix, 0) == 0;
}

// An exclusive lock on a file, held while the object lives: runs on one machine make the root
// one at a time.
class FileLock {
public:
    explicit FileLock(const std::string& path)
        : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

// The minimal root, made now when it is not there yet. Empty, with why in unreachable, when the
// mirror cannot be reached; any other failure fails the test.
std::string MinimalRoot(const RootRecipe& recipe, std::string& unreachable) {
    const std::string cache = KN_MINIMAL_ROOT_CACHE;
    mkdir(cache.c_str(), 0755);
    FileLock lock(JoinPath(cache, ".lock"));
    const std::string root = JoinPath(cache, recipe.name);
    const std::string ready = root + ".ready";
    if (PathExists(ready) && PathExists(JoinPath(root, "usr/bin/env")))
        return root;
    const std::string part = root + ".part";
    const std::string log = root + ".log";
    RemoveTree(part);
    const std::string command =
        std::string(recipe.debootstrap) + " '" + part + "' " + kMirror + " > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = ReadFileBytes(log);
    if (status != 0) {
        RemoveTree(part);
        for (const char* sign : kUnreachable) {
            if (output.find(sign) != std::string::npos) {
                unreachable = "Debian's package mirror cannot be reached: " +
                              output.substr(output.size() > 400 ? output.size() - 400 : 0);
                return {};
            }
        }
        ADD_FAILURE() << command << " failed:\n" << output;
        return {};
    }
    if (recipe.after) {
        const std::string after = "chroot '" + part + "' " + recipe.after + " > '" + log + "' 2>&1";
        if (std::system(after.c_str()) != 0) {
            ADD_FAILURE() << after << " failed:\n" << ReadFileBytes(log);
            return {};
        }
    }
    // An earlier root that was not finished is replaced only now.
    RemoveTree(root);
    EXPECT_EQ(rename(part.c_str(), root.c_str()), 0) << root;
    WriteFileBytes(ready, "");
    return root;
}

// Create EXE in the editor on a notebook of the given colours, with the real stub, viewer and
// runtime pack beside the editor.
void BuildExe(const std::vector<QColor>& colours, const std::string& exe) {
    ScopedUserHome home;
    TEditorProgram editor({});
    TMainForm& form = *editor.MainForm;
    for (const QColor& colour : colours) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(colour);
        form.Images->AppendPixels(image, TImageParams(), colour.name());
    }
    form.BuildNotebookExe(exe, KN_PROGRAM_FOLDER);
    ASSERT_TRUE(PathExists(exe));
}

template <class Condition>
bool WaitUntil(Condition condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A folder inside the minimal root, removed at the end.
class RootWork {
public:
    explicit RootWork(const std::string& root) {
        std::string pattern = JoinPath(root, "tmp/kn-minimal-XXXXXX");
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed in " + root);
        chmod(pattern.c_str(), 0755);
        path_ = pattern;
        inside_ = "/tmp/" + FileNameOf(path_);
    }
    ~RootWork() { RemoveTree(path_); }
    const std::string& Path() const { return path_; }
    // The same folder as the programs in the root see it.
    const std::string& Inside() const { return inside_; }

private:
    std::string path_;
    std::string inside_;
};

// A notebook executable run inside the root with a bare environment: a home and cache of its
// own, Qt's offscreen platform. The shell that mounts /proc writes its number, which the
// executable keeps when it takes the shell's place (through env and chroot, which are the
// machine's own: the root may hold no program but the executable).
class RootRun {
public:
    RootRun(const std::string& root, const RootWork& work, const std::string& exeName)
        : pidFile_(JoinPath(work.Path(), exeName + ".pid")),
          errors_(JoinPath(work.Path(), exeName + ".errors")) {
        const std::string inside = work.Inside();
        const std::string script =
            "mount -t proc proc '" + root + "/proc' && echo $$ > '" + pidFile_ +
            "' && exec /usr/bin/env -i HOME=" + inside + " XDG_CACHE_HOME=" + inside +
            "/cache QT_QPA_PLATFORM=offscreen PATH=/usr/bin:/bin /usr/sbin/chroot '" + root +
            "' '" + inside + "/" + exeName + "'";
        std::vector<std::string> args{"unshare", "--mount", "--propagation", "private",
                                      "sh",      "-c",      script};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        const int err = posix_spawnp(&pid_, "unshare", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(err, 0);
    }
    ~RootRun() {
        if (pid_ > 0) {
            Stop();
            kill(pid_, SIGKILL);
            WaitExit(pid_);
        }
    }
    RootRun(const RootRun&) = delete;
    RootRun& operator=(const RootRun&) = delete;

    // SIGTERM to the executable (the stub passes it on to the viewer); its exit code.
    int Stop() {
        if (pid_ <= 0)
            return -1;
        const std::string text = ReadFileBytes(pidFile_);
        if (!text.empty())
            kill(std::stoi(text), SIGTERM);
        const int code = WaitExit(pid_);
        pid_ = -1;
        return code;
    }
    std::string Errors() const { return ReadFileBytes(errors_); }
    // Waits for the run to end by itself; its exit code.
    int Wait() {
        const int code = WaitExit(pid_);
        pid_ = -1;
        return code;
    }
    // Whether the run has ended already (it is then reaped).
    bool Ended() {
        int status;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_)
            pid_ = -1;
        return pid_ <= 0;
    }

private:
    std::string pidFile_;
    std::string errors_;
    pid_t pid_ = -1;
};

// The image copies the viewer keeps once it has loaded the notebook, when its folders show it
// loaded: the notebook's folder gone, the viewer's own and its image copies there.
std::optional<int> LoadedImages(const std::string& cacheRoot) {
    int viewers = 0, notebooks = 0;
    std::string images;
    for (const std::string& name : FolderEntries(cacheRoot)) {
        if (StartsWith(name, kViewerFolderPrefix))
            ++viewers;
        else if (StartsWith(name, std::string(kNotebookTempPrefix) + "."))
            ++notebooks;
        else if (StartsWith(name, "images."))
            images = name;
    }
    if (viewers != 1 || notebooks != 0 || images.empty())
        return std::nullopt;
    int count = 0;
    for (const std::string& name : FolderEntries(JoinPath(cacheRoot, images)))
        count += name.size() > 4 && name.substr(name.size() - 4) == ".img";
    return count;
}

TEST(MinimalSystemTest, APublishedNotebookShowsItsImagesInASystemWithoutQtImageMagickOrIcu) {
    ASSERT_EQ(geteuid(), 0u) << "entering the minimal system needs root (CI runs as root)";
    std::string unreachable;
    const std::string root = MinimalRoot(kBookworm, unreachable);
    if (root.empty()) {
        if (!unreachable.empty())
            GTEST_SKIP() << unreachable;
        return;  // failed above
    }
    for (const char* library : {"libQt6Core.so.6", "libMagick++-6.Q16.so.8", "libicuuc.so.72",
                                "libjpeg.so.62", "libfontconfig.so.1"}) {
        EXPECT_FALSE(PathExists(JoinPath(root, std::string("usr/lib/x86_64-linux-gnu/") + library)))
            << library << " is in the minimal system";
    }

    RootWork work(root);
    const std::vector<std::vector<QColor>> notebooks = {{Qt::darkGreen, Qt::yellow, Qt::blue},
                                                        {Qt::red, Qt::cyan}};
    const std::string cacheRoot = JoinPath(work.Path(), "cache/kelvonotebook");
    std::string runtime;
    ino_t runtimeManifest = 0;
    for (size_t n = 0; n < notebooks.size(); ++n) {
        SCOPED_TRACE("executable " + std::to_string(n + 1));
        const std::string exeName = "Notebook " + std::to_string(n + 1) + ".exe";
        BuildExe(notebooks[n], JoinPath(work.Path(), exeName));

        RootRun run(root, work, exeName);
        std::optional<int> loaded;
        WaitUntil([&] { return (loaded = LoadedImages(cacheRoot)).has_value() || run.Ended(); },
                  std::chrono::seconds(120));
        ASSERT_TRUE(loaded.has_value()) << run.Errors();
        // Every image of the notebook is in the viewer's store.
        EXPECT_EQ(*loaded, static_cast<int>(notebooks[n].size())) << run.Errors();
        EXPECT_EQ(run.Stop(), 0) << run.Errors();

        // The private folders are gone; the runtime stays, and the second executable, of the
        // same build, reuses it as it is.
        const std::vector<std::string> left = FolderEntries(cacheRoot);
        ASSERT_EQ(left.size(), 1u) << run.Errors();
        EXPECT_TRUE(StartsWith(left.front(), kRuntimeFolderPrefix)) << left.front();
        struct stat st;
        ASSERT_EQ(stat(JoinPath(JoinPath(cacheRoot, left.front()), ".manifest").c_str(), &st), 0);
        if (n == 0) {
            runtime = left.front();
            runtimeManifest = st.st_ino;
        } else {
            EXPECT_EQ(left.front(), runtime);
            EXPECT_EQ(st.st_ino, runtimeManifest);
        }
    }
}

// Runs a notebook executable in root, where the viewer cannot run: the stub's words are on
// stderr, its exit code is 126, and nothing is unpacked.
void ExpectTheStubSaysWhy(const std::string& root, const std::string& message) {
    RootWork work(root);
    BuildExe({Qt::red}, JoinPath(work.Path(), "Notebook.exe"));
    RootRun run(root, work, "Notebook.exe");
    EXPECT_EQ(run.Wait(), 126) << run.Errors();
    EXPECT_NE(run.Errors().find(message), std::string::npos) << run.Errors();
    const std::string cacheRoot = JoinPath(work.Path(), "cache/kelvonotebook");
    EXPECT_TRUE(!PathExists(cacheRoot) || FolderEntries(cacheRoot).empty());
}

// The stub is linked statically: on Debian 11, whose C library is older than the build
// machine's, it still starts and says why the viewer cannot run there.
TEST(MinimalSystemTest, OnAnOlderCLibraryTheStubSaysWhy) {
    ASSERT_EQ(geteuid(), 0u) << "entering the minimal system needs root (CI runs as root)";
    std::string unreachable;
    const std::string root = MinimalRoot(kBullseye, unreachable);
    if (root.empty()) {
        if (!unreachable.empty())
            GTEST_SKIP() << unreachable;
        return;  // failed above
    }
    ExpectTheStubSaysWhy(root,
                         "its viewer needs the GNU C library 2.36 or newer, and this system has "
                         "2.31. Open it on a newer Linux system.");
}

// A root that holds nothing but the executable has no C library at all.
TEST(MinimalSystemTest, WithoutACLibraryTheStubSaysWhy) {
    ASSERT_EQ(geteuid(), 0u) << "entering a root needs root (CI runs as root)";
    const std::string bare = JoinPath(KN_VIEWER_TEST_WORK, "bare-root");
    RemoveTree(bare);
    for (const char* folder : {"", "tmp", "proc"})
        mkdir(JoinPath(bare, folder).c_str(), 0755);
    ExpectTheStubSaysWhy(bare,
                         "its viewer needs the GNU C library 2.36 or newer, and this system has "
                         "none: /lib64/ld-linux-x86-64.so.2 is missing.");
    RemoveTree(bare);
}

}  // namespace
}  // namespace kn::test
