// A notebook executable built by Create EXE with the real stub and viewer, run as a process on
// Qt's offscreen platform: the viewer loads the notebook and deletes its folder, a SIGTERM to the
// executable closes the viewer normally, and nothing of the run is left on the disk.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "editor/EditorProgram.h"
#include "notebook/NotebookExeNames.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"
#include "tests/mainwindow/WindowParts.h"
#include "tests/support/ChildExit.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace kn::test {
namespace {

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.rfind(prefix, 0) == 0;
}

// A folder in the build tree (whose file system lets programs run), removed at the end.
class WorkDir {
public:
    WorkDir() {
        std::string pattern = JoinPath(KN_VIEWER_TEST_WORK, "exe-run-XXXXXX");
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed in " KN_VIEWER_TEST_WORK);
        path_ = pattern;
    }
    ~WorkDir() { RemoveTree(path_); }
    std::string File(std::string_view name) const { return JoinPath(path_, name); }

private:
    std::string path_;
};

// Starts a program on the offscreen platform with the cache home given and, when staging is not
// empty, the stub's variable naming it.
pid_t Spawn(const std::string& program, const std::string& cacheHome, const std::string& errorsPath,
            const std::string& staging = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!StartsWith(entry, "XDG_CACHE_HOME=") && !StartsWith(entry, "QT_QPA_PLATFORM=") &&
            !StartsWith(entry, "KELVO_NOTEBOOK_STAGING="))
            env.push_back(entry);
    }
    env.push_back("XDG_CACHE_HOME=" + cacheHome);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    if (!staging.empty())
        env.push_back(std::string(kStagingVariable) + "=" + staging);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(err, 0) << program;
    return pid;
}

template <class Condition>
bool WaitUntil(Condition condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Create EXE on a notebook of two images, with the real stub and viewer beside the editor.
void BuildTwoImageExe(const std::string& exe) {
    ScopedUserHome home;
    TEditorProgram editor({});
    TMainForm& form = *editor.MainForm;
    const WindowParts parts(form);
    for (const QColor colour : {QColor(Qt::darkGreen), QColor(Qt::yellow)}) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(colour);
        form.Images->AppendPixels(image, TImageParams(), colour.name());
    }
    parts.Notes.ed_Annotation()->setText(QStringLiteral("Two images"));
    form.BuildNotebookExe(exe, KN_PROGRAM_FOLDER);
}

// Waits until the viewer has loaded the notebook: of the stub's two folders only the viewer's is
// left, the notebook's folder (and the viewer's own staging) deleted by the viewer after it loaded
// the notebook; beside it the viewer's image cache holds the images while it runs. seen: what the
// cache root holds then besides the image cache, the runtime and a runtime moved aside.
bool WaitLoaded(const std::string& cacheRoot, std::vector<std::string>& seen) {
    return WaitUntil(
        [&] {
            seen.clear();
            for (const std::string& name : FolderEntries(cacheRoot)) {
                if (!StartsWith(name, "images.") && !StartsWith(name, kRuntimeFolderPrefix) &&
                    !StartsWith(name, kRuntimeUnpackPrefix))
                    seen.push_back(name);
            }
            return seen.size() == 1 && StartsWith(seen.front(), kViewerFolderPrefix);
        },
        std::chrono::seconds(60));
}

// The images the viewer holds in its image cache.
size_t HeldImages(const std::string& cacheRoot) {
    for (const std::string& name : FolderEntries(cacheRoot)) {
        if (StartsWith(name, "images.")) {
            size_t count = 0;
            for (const std::string& file : FolderEntries(JoinPath(cacheRoot, name)))
                count += file.size() > 4 && file.substr(file.size() - 4) == ".img";
            return count;
        }
    }
    return 0;
}

// The notebook executable run on the offscreen platform until its viewer has loaded the
// notebook; SIGTERM ends it.
class LoadedRun {
public:
    LoadedRun(const std::string& exe, const std::string& cacheHome, const std::string& errors)
        : cacheRoot_(JoinPath(cacheHome, "kelvonotebook")),
          errors_(errors),
          pid_(Spawn(exe, cacheHome, errors)) {
        std::vector<std::string> seen;
        loaded_ = pid_ > 0 && WaitLoaded(cacheRoot_, seen);
    }
    ~LoadedRun() { Stop(); }
    LoadedRun(const LoadedRun&) = delete;
    LoadedRun& operator=(const LoadedRun&) = delete;

    bool Loaded() const { return loaded_; }
    std::string Errors() const { return ReadFileBytes(errors_); }
    // The viewer's process: the one whose program lies under the cache root under the viewer's
    // name (its decode helpers run from the runtime there too).
    pid_t Viewer() const {
        for (const std::string& entry : FolderEntries("/proc")) {
            char target[4096];
            const std::string link = "/proc/" + entry + "/exe";
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            const std::string program(target, n > 0 ? static_cast<size_t>(n) : 0);
            if (StartsWith(program, cacheRoot_ + "/") &&
                program.substr(program.rfind('/') + 1) == kViewerProgramName)
                return std::stoi(entry);
        }
        return -1;
    }
    int Stop() {
        if (pid_ <= 0)
            return -1;
        kill(pid_, SIGTERM);
        const int code = WaitExit(pid_);
        pid_ = -1;
        return code;
    }

private:
    std::string cacheRoot_;
    std::string errors_;
    pid_t pid_;
    bool loaded_ = false;
};

// A private folder as the stub makes it under the cache root.
std::string MakeStubFolder(const std::string& cacheRoot, std::string_view prefix) {
    mkdir(cacheRoot.c_str(), 0700);
    std::string pattern = JoinPath(cacheRoot, std::string(prefix) + "XXXXXX");
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed in " + cacheRoot);
    return pattern;
}

void CopyFile(const std::string& from, const std::string& to, mode_t mode) {
    WriteFileBytes(to, ReadFileBytes(from));
    chmod(to.c_str(), mode);
}

TEST(NotebookExeRunTest, TheViewerRemovesItsOwnFileOnlyWhenItRunsFromTheStubsFolder) {
    WorkDir work;
    const std::string exe = work.File("Two images.exe");
    BuildTwoImageExe(exe);
    // The packed notebook behind the stub and its length.
    const std::string stub = ReadFileBytes(JoinPath(KN_PROGRAM_FOLDER, kStubProgramName));
    const std::string bytes = ReadFileBytes(exe);
    int32_t k = 0;
    std::memcpy(&k, bytes.data() + stub.size(), 4);
    const std::string kvt = bytes.substr(stub.size() + 4, static_cast<size_t>(k));

    const std::string cacheHome = work.File("cache");
    const std::string cacheRoot = JoinPath(cacheHome, "kelvonotebook");
    mkdir(cacheHome.c_str(), 0700);
    const std::string elsewhere = work.File("elsewhere");
    mkdir(elsewhere.c_str(), 0700);
    struct Row {
        const char* what;
        bool fromStubFolder;
    };
    for (const Row row :
         {Row{"started from the stub's folder", true}, Row{"started from another folder", false}}) {
        SCOPED_TRACE(row.what);
        const std::string notebookFolder = MakeStubFolder(cacheRoot, kNotebookTempPrefix);
        WriteFileBytes(JoinPath(notebookFolder, kPackedNotebookName), kvt);
        const std::string viewerFolder =
            row.fromStubFolder ? MakeStubFolder(cacheRoot, kViewerFolderPrefix) : elsewhere;
        const std::string viewer = JoinPath(viewerFolder, kViewerProgramName);
        CopyFile(JoinPath(KN_PROGRAM_FOLDER, kViewerProgramName), viewer, 0700);

        const std::string errors = work.File("errors.txt");
        const pid_t pid = Spawn(viewer, cacheHome, errors, notebookFolder);
        ASSERT_GT(pid, 0);
        const bool loaded =
            WaitUntil([&] { return !PathExists(notebookFolder); }, std::chrono::seconds(60));
        if (!loaded)
            kill(pid, SIGKILL);
        ASSERT_TRUE(loaded) << ReadFileBytes(errors);
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        EXPECT_EQ(WaitExit(pid), 0) << ReadFileBytes(errors);

        // Nobody but the viewer itself could have removed its file here: no stub is running.
        EXPECT_EQ(PathExists(viewer), !row.fromStubFolder);
        EXPECT_EQ(PathExists(viewerFolder), !row.fromStubFolder);
        EXPECT_EQ(FolderEntries(cacheRoot), std::vector<std::string>{});
    }
    EXPECT_EQ(FolderEntries(elsewhere), std::vector<std::string>{kViewerProgramName});
}

TEST(NotebookExeRunTest, APublishedNotebookRunsAsOneFileShowsItselfAndLeavesNothingBehind) {
    WorkDir work;
    const std::string exe = work.File("Two images.exe");
    BuildTwoImageExe(exe);
    ASSERT_TRUE(PathExists(exe));
    // scripts/screenshot-viewer runs the same executable under a virtual X server.
    if (const char* keep = std::getenv("KN_KEEP_EXE")) {
        ASSERT_EQ(link(exe.c_str(), keep), 0) << keep;
    }

    const std::string cacheHome = work.File("cache");
    const std::string cacheRoot = JoinPath(cacheHome, "kelvonotebook");
    const std::string errors = work.File("errors.txt");
    const pid_t pid = Spawn(exe, cacheHome, errors);
    ASSERT_GT(pid, 0);

    std::vector<std::string> seen;
    const bool loaded = WaitLoaded(cacheRoot, seen);
    if (!loaded) {
        // The stub passes it on: no viewer is left running.
        kill(pid, SIGTERM);
        WaitExit(pid);
    }
    ASSERT_TRUE(loaded) << ReadFileBytes(errors);
    const std::string viewerFolder = JoinPath(cacheRoot, seen.front());
    EXPECT_EQ(FolderEntries(viewerFolder),
              (std::vector<std::string>{kFolderLockName, kViewerProgramName}));

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitExit(pid), 0) << ReadFileBytes(errors);
    EXPECT_FALSE(PathExists(JoinPath(viewerFolder, kViewerProgramName)));
    EXPECT_FALSE(PathExists(viewerFolder));
    // The viewer's runtime, unpacked from the executable, stays for the next one.
    const std::vector<std::string> left = FolderEntries(cacheRoot);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(StartsWith(left.front(), kRuntimeFolderPrefix)) << left.front();
}

// The carried Qt and ImageMagick load only what the runtime carries, although this machine has
// Qt and ImageMagick at the very paths they were built for: every file the viewer maps from
// outside its runtime belongs to the C library or the graphics driver interfaces, which every
// system brings.
TEST(NotebookExeRunTest, TheViewerMapsNothingOfTheSystemsQtOrImageMagick) {
    ASSERT_TRUE(PathExists("/usr/lib/x86_64-linux-gnu/qt6/plugins/imageformats/libqgif.so"));
    WorkDir work;
    const std::string exe = work.File("Two images.exe");
    BuildTwoImageExe(exe);
    const std::string cacheHome = work.File("cache");
    LoadedRun run(exe, cacheHome, work.File("errors.txt"));
    ASSERT_TRUE(run.Loaded()) << run.Errors();
    const pid_t viewer = run.Viewer();
    ASSERT_GT(viewer, 0);
    std::string runtime;
    for (const std::string& name : FolderEntries(JoinPath(cacheHome, "kelvonotebook"))) {
        if (StartsWith(name, kRuntimeFolderPrefix))
            runtime = JoinPath(JoinPath(cacheHome, "kelvonotebook"), name) + "/";
    }
    ASSERT_FALSE(runtime.empty());

    const std::regex system(
        "/(ld-linux-x86-64|libc|libm|libmvec|libpthread|libdl|librt|libresolv|libGL|libEGL|"
        "libGLX|libGLdispatch|libOpenGL|libdrm|libgbm)\\.so[.0-9]*$|/gconv/[^/]+\\.so$");
    std::set<std::string> mapped, outside;
    std::istringstream maps(ReadFileBytes("/proc/" + std::to_string(viewer) + "/maps"));
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") == std::string::npos)
            continue;
        mapped.insert(path);
        if (!StartsWith(path, runtime) && !StartsWith(path, JoinPath(cacheHome, "kelvonotebook")) &&
            !std::regex_search(path, system))
            outside.insert(path);
    }
    EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
    // The runtime's own were loaded: Qt's platform and image plugins, ImageMagick's writers.
    for (const char* carried :
         {"plugins/platforms/libqoffscreen.so", "plugins/imageformats/libqjpeg.so", "magick/gif.so",
          "magick/tga.so", "magick/pcx.so", "lib/libQt6Core.so.6"}) {
        EXPECT_TRUE(mapped.count(runtime + carried)) << carried;
    }
    EXPECT_EQ(run.Stop(), 0) << run.Errors();
}

// A runtime file changed without a change of size is found at the next start, unpacked again, and
// the viewer shows the notebook.
TEST(NotebookExeRunTest, ARuntimeFileChangedInPlaceIsRepairedAndTheViewerShowsTheImages) {
    WorkDir work;
    const std::string exe = work.File("Two images.exe");
    BuildTwoImageExe(exe);
    const std::string cacheHome = work.File("cache");
    const std::string cacheRoot = JoinPath(cacheHome, "kelvonotebook");
    {
        LoadedRun first(exe, cacheHome, work.File("errors.txt"));
        ASSERT_TRUE(first.Loaded()) << first.Errors();
        EXPECT_EQ(first.Stop(), 0) << first.Errors();
    }
    const std::vector<std::string> left = FolderEntries(cacheRoot);
    ASSERT_EQ(left.size(), 1u);
    const std::string library =
        JoinPath(JoinPath(cacheRoot, left.front()), "lib/libQt6Widgets.so.6");
    const std::string whole = ReadFileBytes(library);
    std::string damaged = whole;
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 4096; ++i)
        damaged[i] = '\xCC';
    chmod(library.c_str(), 0600);
    WriteFileBytes(library, damaged);

    LoadedRun second(exe, cacheHome, work.File("errors.txt"));
    ASSERT_TRUE(second.Loaded()) << second.Errors();
    EXPECT_EQ(HeldImages(cacheRoot), 2u);
    EXPECT_EQ(second.Stop(), 0) << second.Errors();
    EXPECT_TRUE(ReadFileBytes(library) == whole);
    // The damaged copy was moved aside; the next start removes it.
    {
        LoadedRun third(exe, cacheHome, work.File("errors.txt"));
        ASSERT_TRUE(third.Loaded()) << third.Errors();
        EXPECT_EQ(third.Stop(), 0) << third.Errors();
    }
    EXPECT_EQ(FolderEntries(cacheRoot), left);
}

}  // namespace
}  // namespace kn::test
