// Runs the real stub at the head of notebook executables joined by the editor's join, with a
// shell script standing in for the viewer and small runtime packs made by the build's packer. The
// script records what it was given and then does what KN_TEST_MODE asks: exit with a code, die by a
// signal, wait for a signal, or leave files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "notebook/FilePack.h"
#include "notebook/NotebookExe.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/ChildExit.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace kn {
namespace {

constexpr char kViewerScript[] = R"sh(#!/bin/sh
rec="$KN_TEST_RECORD"
echo x >> "$rec/starts"
{
  echo "args=$#"
  echo "shown=$KELVO_NOTEBOOK_SHOWN_FD"
  echo "staging=$KELVO_NOTEBOOK_STAGING"
  echo "program=$0"
  echo "programmode=$(stat -c %a "$0")"
  echo "foldermode=$(stat -c %a "$(dirname "$0")")"
  echo "stagingmode=$(stat -c %a "$KELVO_NOTEBOOK_STAGING")"
  echo "runtime=$KELVO_NOTEBOOK_RUNTIME"
  for v in LD_LIBRARY_PATH QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH FONTCONFIG_FILE \
           MAGICK_CODER_MODULE_PATH MAGICK_CONFIGURE_PATH; do
    eval "[ -n \"\${$v+set}\" ] && echo \"$v=\$$v\""
    eval "[ -n \"\${KELVO_NOTEBOOK_USER_$v+set}\" ] && echo \"user-$v=\$KELVO_NOTEBOOK_USER_$v\""
  done
} > "$rec/env.txt"
[ -n "$KELVO_NOTEBOOK_RUNTIME" ] && cat "$KELVO_NOTEBOOK_RUNTIME/lib/libstandin.so.1" > "$rec/runtime-lib.txt"
ls -A "$KELVO_NOTEBOOK_STAGING" > "$rec/staging.txt"
cp "$KELVO_NOTEBOOK_STAGING/CompNotebook.kvt" "$rec/seen.kvt"
case "$KN_TEST_MODE" in
  exit*) exit "${KN_TEST_MODE#exit}" ;;
  abort)
    echo "qt.qpa.xcb: could not connect to display :57" >&2
    echo "Available platform plugins are: offscreen, xcb." >&2
    kill -ABRT $$ ;;
  noload)
    echo "$0: error while loading shared libraries: libQt6Widgets.so.6: cannot open shared object file" >&2
    exit 127 ;;
  kill) kill -KILL $$ ;;
  shown)
    printf x >&"$KELVO_NOTEBOOK_SHOWN_FD"
    kill -SEGV $$ ;;
  damage)
    # The first start finds its runtime damaged since the stub checked it, and cannot load.
    if [ ! -e "$rec/damaged" ]; then
      touch "$rec/damaged"
      printf 'X' | dd of="$KELVO_NOTEBOOK_RUNTIME/lib/libstandin.so.1" bs=1 seek=3 conv=notrunc 2>/dev/null
      echo "$0: error while loading shared libraries: libstandin.so.1: invalid ELF header" >&2
      exit 127
    fi
    exit 0 ;;
  leave)
    echo x > "$(dirname "$0")/left-behind"
    mkdir "$KELVO_NOTEBOOK_STAGING/sub" && echo x > "$KELVO_NOTEBOOK_STAGING/sub/left"
    exit 0 ;;
  wait)
    # The helper is killed outright: a TERM that comes right after it was forked may reach it
    # while it still carries this shell's trap, and it would sleep on. Its output is not the
    # test's, so that nothing it does can keep the test runner waiting.
    for sig in TERM INT HUP; do
      trap "echo $sig > \"\$rec/signal\"; kill -KILL \$child; exit 7" $sig
    done
    sleep 60 >/dev/null 2>&1 &
    child=$!
    echo $child > "$rec/child"
    echo $$ > "$rec/ready"
    wait $child
    exit 9 ;;
esac
)sh";

// A folder in the build tree, removed with its contents at the end.
class WorkDir {
public:
    WorkDir() {
        std::string pattern = JoinPath(KN_STUB_TEST_WORK, "stub-run-XXXXXX");
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed in " KN_STUB_TEST_WORK);
        path_ = pattern;
    }
    ~WorkDir() { RemoveTree(path_); }
    std::string File(std::string_view name) const { return JoinPath(path_, name); }

private:
    std::string path_;
};

// A runtime pack made by the build's packer from the given files ({name in the pack, content}),
// claiming the C library version given.
std::string MakeRuntimePack(const std::string& folder, const std::string& id,
                            const std::vector<std::pair<std::string, std::string>>& files,
                            const std::string& libc = "2.0") {
    const std::string list = JoinPath(folder, "runtime-" + id.substr(0, 8) + ".list");
    std::string text = id + "\t" + libc + "\n";
    int n = 0;
    for (const auto& [name, content] : files) {
        const std::string source = JoinPath(folder, "runtime-file-" + std::to_string(n++));
        test::WriteFileBytes(source, content);
        text += name + "\t" + source + "\t600\n";
    }
    test::WriteFileBytes(list, text);
    const std::string pack = JoinPath(folder, "runtime-" + id.substr(0, 8) + ".pack");
    const std::string command =
        std::string("'") + KN_RUNTIME_PACKER + "' '" + pack + "' '" + list + "' 3 2>&1";
    EXPECT_EQ(test::CommandOutput(command), "") << command;
    return pack;
}

// The pack's name of the packs most tests use, and of a second build.
const std::string kRuntimeId(64, 'a');
const std::string kOtherRuntimeId(64, 'b');

// The files of the stand-in runtime: the stand-in viewer reads the first.
const std::vector<std::pair<std::string, std::string>> kRuntimeFiles = {
    {"lib/libstandin.so.1", "stand-in library"},
    {"plugins/platforms/libstandin.so", std::string(70000, 'p')},
    {"fonts/fonts.conf", "<fontconfig/>"},
};

class NotebookExeRun {
public:
    // viewer: the program joined as the viewer; the recording script when empty.
    explicit NotebookExeRun(std::string viewer = {}) {
        runtimePack = MakeRuntimePack(work.File(""), kRuntimeId, kRuntimeFiles);
        mkdir(record.c_str(), 0700);
        if (viewer.empty()) {
            viewer = work.File("viewer.sh");
            test::WriteFileBytes(viewer, kViewerScript);
            chmod(viewer.c_str(), 0755);
        }
        const std::string names = work.File("Names.txt");
        test::WriteFileBytes(names, "One\r\nTwo\r\n");
        const std::string kvt = work.File("CompNotebook.kvt");
        PackFiles({names}, kvt);
        kvtBytes = test::ReadFileBytes(kvt);
        JoinNotebookExe(KN_STUB_PROGRAM, kvt, viewer, runtimePack, exe);
    }

    // Starts a notebook executable with the cache home in the work folder and the viewer's mode.
    pid_t Start(const std::string& program, const std::string& mode,
                const std::vector<std::string>& args = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool keep = entry.rfind("XDG_CACHE_HOME=", 0) != 0 && entry.rfind("KN_TEST_", 0) != 0 &&
                        entry.rfind("KELVO_NOTEBOOK_", 0) != 0 &&
                        ((pathFirst.empty() && pathOnly.empty()) || entry.rfind("PATH=", 0) != 0);
            // The session's display and the variables the stub sets come from the test alone.
            for (const char* name :
                 {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "LD_LIBRARY_PATH=",
                  "QT_PLUGIN_PATH=", "QT_QPA_PLATFORM_PLUGIN_PATH=", "FONTCONFIG_FILE=",
                  "MAGICK_CODER_MODULE_PATH=", "MAGICK_CONFIGURE_PATH=", "XDG_RUNTIME_DIR="})
                keep = keep && entry.rfind(name, 0) != 0;
            if (keep)
                env.push_back(entry);
        }
        env.insert(env.end(), session.begin(), session.end());
        if (!pathFirst.empty()) {
            const char* path = std::getenv("PATH");
            env.push_back("PATH=" + pathFirst + ":" + (path ? path : "/usr/bin:/bin"));
        }
        if (!pathOnly.empty())
            env.push_back("PATH=" + pathOnly);
        if (!runtimeDir.empty())
            env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
        env.push_back("XDG_CACHE_HOME=" + cacheHome);
        env.push_back("KN_TEST_RECORD=" + record);
        env.push_back("KN_TEST_MODE=" + mode);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStrings{program};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStrings)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        const int err =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(err, 0) << program;
        return pid;
    }

    int Run(const std::string& mode, const std::vector<std::string>& args = {}) {
        return test::WaitExit(Start(exe, mode, args));
    }

    // Waits for a file the viewer writes; gives up after a generous while so that a broken stub
    // fails the test instead of hanging it.
    bool WaitForRecord(const std::string& name) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (test::PathExists(JoinPath(record, name)))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::map<std::string, std::string> ViewerEnvironment() const { return Record("env.txt"); }
    // How often a viewer was started.
    size_t Starts() const {
        const std::string starts = JoinPath(record, "starts");
        return test::PathExists(starts) ? test::ReadFileBytes(starts).size() / 2 : 0;
    }
    std::map<std::string, std::string> ViewerRecord() const { return Record("viewer.txt"); }

    // The name=value lines a viewer wrote into the record folder.
    std::map<std::string, std::string> Record(const std::string& name) const {
        std::map<std::string, std::string> values;
        std::istringstream in(test::ReadFileBytes(JoinPath(record, name)));
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return values;
    }

    std::string Errors() const { return test::ReadFileBytes(errorsPath); }

    // What the stub left in the cache root besides the shared runtime folders, which stay.
    std::set<std::string> CacheRootEntries() const {
        std::set<std::string> names;
        for (const std::string& name : test::FolderNames(JoinPath(cacheHome, "kelvonotebook"))) {
            if (name.rfind("KelvoNotebook_Runtime_", 0) != 0)
                names.insert(name);
        }
        return names;
    }

    // The runtime folders in the cache root.
    std::set<std::string> RuntimeFolders() const {
        std::set<std::string> names;
        for (const std::string& name : test::FolderNames(JoinPath(cacheHome, "kelvonotebook"))) {
            if (name.rfind("KelvoNotebook_Runtime_", 0) == 0)
                names.insert(name);
        }
        return names;
    }

    WorkDir work;
    std::string cacheHome = work.File("cache");
    std::string record = work.File("record");
    std::string errorsPath = work.File("errors.txt");
    std::string exe = work.File("My notebook.exe");
    std::string kvtBytes;
    std::string runtimePack;
    // A folder searched before the PATH the tests were given, when set.
    std::string pathFirst;
    // The only folder on PATH, when set.
    std::string pathOnly;
    // XDG_RUNTIME_DIR, when set.
    std::string runtimeDir;
    // The session the executable starts in: by default Qt's offscreen platform and no display.
    std::vector<std::string> session{"QT_QPA_PLATFORM=offscreen"};
};

// Every notebook executable carries the stub, and the machine that runs it may have an older C
// library than the build machine, or none: the stub is linked statically, as a position-independent
// program that asks for no loader and no library, so that it starts anywhere and can say why the
// viewer cannot run there. It stays small.
TEST(StubProcessTest, TheStubNeedsNothingFromTheSystem) {
    const std::string dynamic = test::CommandOutput("readelf -d '" KN_STUB_PROGRAM "' 2>&1");
    const std::string headers = test::CommandOutput("readelf -h -l '" KN_STUB_PROGRAM "' 2>&1");
    EXPECT_EQ(dynamic.find("(NEEDED)"), std::string::npos) << dynamic;
    EXPECT_EQ(headers.find("INTERP"), std::string::npos) << headers;
    EXPECT_NE(headers.find("DYN (Position-Independent Executable file)"), std::string::npos)
        << headers;

    struct stat st;
    ASSERT_EQ(stat(KN_STUB_PROGRAM, &st), 0);
    // It carries the C library's parts it uses and the zstd decoder that unpacks the runtime.
    EXPECT_LT(st.st_size, 2 * 1024 * 1024);
}

TEST(StubProcessTest, RunsTheViewerOnTheStagedNotebookAndRemovesItsFolders) {
    NotebookExeRun run;
    EXPECT_EQ(run.Run("exit0", {"--ignored", "argument"}), 0) << run.Errors();

    const auto env = run.ViewerEnvironment();
    const std::string root = JoinPath(run.cacheHome, "kelvonotebook");
    EXPECT_EQ(env.at("args"), "0");
    EXPECT_EQ(FolderOf(env.at("staging")), root);
    EXPECT_EQ(FileNameOf(env.at("staging")).rfind("KelvoNotebook_Temp.", 0), 0u);
    EXPECT_EQ(env.at("stagingmode"), "700");
    const std::string program = env.at("program");
    EXPECT_EQ(FileNameOf(program), "Kelvo_Notebook_Viewer.exe");
    EXPECT_EQ(FolderOf(FolderOf(program)), root);
    EXPECT_EQ(FileNameOf(FolderOf(program)).rfind("KelvoNotebook_Temp_Viewer.", 0), 0u);
    EXPECT_EQ(env.at("programmode"), "700");
    EXPECT_EQ(env.at("foldermode"), "700");
    // The folder's lock file beside the notebook.
    EXPECT_EQ(test::ReadFileBytes(JoinPath(run.record, "staging.txt")),
              ".lock\nCompNotebook.kvt\n");
    EXPECT_EQ(test::ReadFileBytes(JoinPath(run.record, "seen.kvt")), run.kvtBytes);

    EXPECT_TRUE(run.CacheRootEntries().empty());
    EXPECT_EQ(test::FolderNames(run.cacheHome), std::set<std::string>{"kelvonotebook"});
    EXPECT_TRUE(run.Errors().empty()) << run.Errors();
}

TEST(StubProcessTest, ReturnsTheViewersExitCodeAndCleansUpAfterIt) {
    const struct {
        const char* mode;
        int exitCode;
    } cases[] = {
        {"exit0", 0}, {"exit3", 3}, {"exit255", 255}, {"kill", 128 + SIGKILL}, {"leave", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        NotebookExeRun run;
        EXPECT_EQ(run.Run(c.mode), c.exitCode) << run.Errors();
        EXPECT_TRUE(test::PathExists(JoinPath(run.record, "seen.kvt")));
        EXPECT_TRUE(run.CacheRootEntries().empty());
    }
}

// Whether a process runs (a zombie, or a number taken by another program, counts as ended).
// A file of /proc, or nothing once the process is gone (it may go between two reads).
std::string ProcFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool StillSleeping(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string stat = ProcFile(proc + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z')
        return false;
    return ProcFile(proc + "/cmdline").rfind("sleep", std::string::npos) != std::string::npos;
}

// The signal reaches the viewer, whose exit code comes back, and nothing the viewer started is
// left running: the stand-in viewer's helper is ended even when it missed the signal (here it
// ignores SIGTERM, as a freshly forked helper may while it still carries the shell's trap). A
// helper left behind kept the test runner's output open, and the test took a minute.
TEST(StubProcessTest, PassesTerminationSignalsOnToTheViewer) {
    test::TempDir tools;
    test::WriteFileBytes(tools.File("sleep"), "#!/bin/sh\ntrap '' TERM\nexec /bin/sleep \"$@\"\n");
    chmod(tools.File("sleep").c_str(), 0755);
    const struct {
        int signal;
        const char* name;
        bool deafHelper;
    } cases[] = {{SIGTERM, "TERM", false},
                 {SIGINT, "INT", false},
                 {SIGHUP, "HUP", false},
                 {SIGTERM, "TERM", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.deafHelper ? ", helper ignoring TERM" : ""));
        NotebookExeRun run;
        if (c.deafHelper)
            run.pathFirst = tools.Path();
        const pid_t stub = run.Start(run.exe, "wait");
        const bool ready = run.WaitForRecord("ready");
        kill(stub, ready ? c.signal : SIGKILL);
        const int exitCode = test::WaitExit(stub);
        ASSERT_TRUE(ready) << "the viewer did not start: " << run.Errors();
        // The script's trap ran: the signal reached the viewer, whose exit code came back.
        EXPECT_EQ(exitCode, 7) << run.Errors();
        EXPECT_EQ(test::ReadFileBytes(JoinPath(run.record, "signal")), std::string(c.name) + "\n");
        EXPECT_TRUE(run.CacheRootEntries().empty());

        const pid_t helper = std::stoi(test::ReadFileBytes(JoinPath(run.record, "child")));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (StillSleeping(helper) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(StillSleeping(helper)) << "the viewer's helper outlived it";
        if (StillSleeping(helper))
            kill(helper, SIGKILL);
    }
}

// Whether a folder's lock file is held by anybody.
bool LockHeld(const std::string& folder) {
    const int fd = open(JoinPath(folder, ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

// The stub sweeps what killed runs left before it writes anything; a viewer that still runs after
// its stub was killed holds its folders, which stay until it ends.
TEST(StubProcessTest, LeftoversAreSweptAtStartButAViewerStillRunningKeepsItsFolders) {
    NotebookExeRun run;
    const std::string root = JoinPath(run.cacheHome, "kelvonotebook");
    mkdir(run.cacheHome.c_str(), 0700);
    mkdir(root.c_str(), 0700);
    const std::string stale = JoinPath(root, "Temp_Kelvo_Notebook.Stale1");
    mkdir(stale.c_str(), 0700);
    test::WriteFileBytes(JoinPath(stale, "1_Image.jpg"), "left by a killed save");

    const pid_t stub = run.Start(run.exe, "wait");
    const bool ready = run.WaitForRecord("ready");
    kill(stub, SIGKILL);
    test::WaitExit(stub);
    ASSERT_TRUE(ready) << run.Errors();
    const std::set<std::string> inUse = run.CacheRootEntries();
    EXPECT_EQ(inUse.size(), 2u);  // the stale folder, if the first stub swept it, is gone
    EXPECT_FALSE(inUse.count("Temp_Kelvo_Notebook.Stale1"));

    // Another run of the executable leaves the running viewer's folders alone.
    mkdir(stale.c_str(), 0700);
    EXPECT_EQ(run.Run("exit0"), 0) << run.Errors();
    EXPECT_EQ(run.CacheRootEntries(), inUse);

    // Once that viewer ends, nobody holds them: the next run sweeps them.
    const pid_t viewer = std::stoi(test::ReadFileBytes(JoinPath(run.record, "ready")));
    kill(viewer, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool released = false;
    while (!released && std::chrono::steady_clock::now() < deadline) {
        released = true;
        for (const std::string& name : inUse)
            released = released && !LockHeld(JoinPath(root, name));
        if (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(released);
    EXPECT_EQ(run.Run("exit0"), 0) << run.Errors();
    EXPECT_TRUE(run.CacheRootEntries().empty());
}

TEST(StubProcessTest, RefusesADamagedExecutableAndWritesNothing) {
    NotebookExeRun run;
    const std::string whole = test::ReadFileBytes(run.exe);
    const std::string stub = test::ReadFileBytes(KN_STUB_PROGRAM);
    std::string hugeLength = whole;
    hugeLength.replace(stub.size(), 4, "\xFF\xFF\xFF\x7F");
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"truncated by one byte", whole.substr(0, whole.size() - 1), "is damaged"},
        {"the stub alone", stub, "holds no notebook"},
        {"padded by one byte", whole + "x", "is damaged"},
        {"padded by a block", whole + std::string(4096, '\0'), "is damaged"},
        {"a notebook length past the end", hugeLength, "is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bad = run.work.File("bad.exe");
        test::WriteFileBytes(bad, c.bytes);
        chmod(bad.c_str(), 0755);
        EXPECT_EQ(test::WaitExit(run.Start(bad, "exit0")), 1);
        EXPECT_NE(run.Errors().find(c.message), std::string::npos) << run.Errors();
        EXPECT_NE(run.Errors().find(bad), std::string::npos) << run.Errors();
        EXPECT_FALSE(test::PathExists(run.cacheHome));
        EXPECT_TRUE(test::FolderNames(run.record).empty());
    }
}

TEST(StubProcessTest, AViewerThatCannotStartIsReportedAndCleanedUp) {
    NotebookExeRun run;
    const std::string notProgram = run.work.File("not-a-program");
    test::WriteFileBytes(notProgram, std::string("\x7F"
                                                 "ELF\2\1\1",
                                                 7) +
                                         std::string(100, '\0'));
    const std::string kvt = run.work.File("CompNotebook.kvt");
    JoinNotebookExe(KN_STUB_PROGRAM, kvt, notProgram, run.runtimePack, run.exe);

    EXPECT_EQ(run.Run("exit0"), 1);
    EXPECT_NE(run.Errors().find("Cannot start the viewer"), std::string::npos) << run.Errors();
    EXPECT_TRUE(run.CacheRootEntries().empty());
}

// The real programs together: the viewer's own checks accept the folders the real stub made,
// and its self-removal takes its program file and folder.
TEST(StubProcessTest, TheViewerAcceptsTheStubsFoldersAndRemovesItself) {
    NotebookExeRun run(KN_STANDIN_VIEWER);
    EXPECT_EQ(run.Run("exit0"), 0) << run.Errors();
    const auto seen = run.ViewerRecord();
    EXPECT_EQ(seen.at("staging"), "ok");
    EXPECT_EQ(seen.at("kvt"), std::to_string(run.kvtBytes.size()));
    EXPECT_EQ(seen.at("armed"), "1");
    EXPECT_EQ(seen.at("performed"), "1");
    EXPECT_EQ(seen.at("program-left"), "0");
    EXPECT_EQ(seen.at("folder-left"), "0");
    EXPECT_TRUE(run.CacheRootEntries().empty());
}

TEST(StubProcessTest, AViewerStartedDirectlyLoadsNothingAndStays) {
    NotebookExeRun run(KN_STANDIN_VIEWER);
    EXPECT_EQ(test::WaitExit(run.Start(KN_STANDIN_VIEWER, "exit0")), 0) << run.Errors();
    const auto seen = run.ViewerRecord();
    EXPECT_NE(seen.at("staging").find("KELVO_NOTEBOOK_STAGING is not set"), std::string::npos);
    EXPECT_EQ(seen.at("armed"), "0");
    EXPECT_EQ(seen.at("performed"), "0");
    EXPECT_EQ(seen.at("program-left"), "1");
    EXPECT_TRUE(test::PathExists(KN_STANDIN_VIEWER));
}

ino_t InodeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

off_t SizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// The stub unpacks the runtime into a shared folder named by the pack, points the viewer at it
// with the user's own values passed on beside, and every executable of the same build reuses it.
TEST(StubProcessTest, TheRuntimeIsUnpackedOnceSharedByTheBuildAndNamedToTheViewer) {
    NotebookExeRun run;
    run.session.push_back("LD_LIBRARY_PATH=/user/lib");
    run.session.push_back("QT_PLUGIN_PATH=");
    ASSERT_EQ(run.Run("exit0"), 0) << run.Errors();

    const std::string root = JoinPath(run.cacheHome, "kelvonotebook");
    const std::string runtime = JoinPath(root, "KelvoNotebook_Runtime_" + kRuntimeId);
    const auto env = run.ViewerEnvironment();
    EXPECT_EQ(env.at("runtime"), runtime);
    EXPECT_EQ(env.at("LD_LIBRARY_PATH"), runtime + "/lib:/user/lib");
    EXPECT_EQ(env.at("user-LD_LIBRARY_PATH"), "/user/lib");
    EXPECT_EQ(env.at("QT_PLUGIN_PATH"), runtime + "/plugins");
    EXPECT_EQ(env.at("user-QT_PLUGIN_PATH"), "");
    EXPECT_EQ(env.at("FONTCONFIG_FILE"), runtime + "/fonts/fonts.conf");
    EXPECT_FALSE(env.count("user-FONTCONFIG_FILE"));
    EXPECT_EQ(env.at("MAGICK_CODER_MODULE_PATH"), runtime + "/magick");
    EXPECT_EQ(env.at("MAGICK_CONFIGURE_PATH"), runtime + "/magick");
    EXPECT_EQ(env.at("QT_QPA_PLATFORM_PLUGIN_PATH"), runtime + "/plugins/platforms");
    EXPECT_EQ(test::ReadFileBytes(JoinPath(run.record, "runtime-lib.txt")), "stand-in library");

    // The runtime stays, unlocked, beside nothing else; the private folders are gone.
    EXPECT_EQ(run.RuntimeFolders(), std::set<std::string>{FileNameOf(runtime)});
    EXPECT_TRUE(run.CacheRootEntries().empty());
    EXPECT_EQ(test::FolderNames(runtime),
              (std::set<std::string>{".lock", ".manifest", "fonts", "lib", "plugins"}));
    struct stat st;
    ASSERT_EQ(lstat(runtime.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    for (const auto& [name, content] : kRuntimeFiles)
        EXPECT_EQ(test::ReadFileBytes(JoinPath(runtime, name)), content) << name;
    EXPECT_FALSE(LockHeld(runtime));

    // A second executable of the same build, another notebook, uses the same files.
    const std::string library = JoinPath(runtime, "lib/libstandin.so.1");
    const ino_t unpacked = InodeOf(library);
    const std::string names = run.work.File("Names.txt");
    test::WriteFileBytes(names, "Other\r\n");
    const std::string kvt = run.work.File("Other.kvt");
    PackFiles({names}, kvt);
    const std::string second = run.work.File("Second.exe");
    JoinNotebookExe(KN_STUB_PROGRAM, kvt, run.work.File("viewer.sh"), run.runtimePack, second);
    EXPECT_EQ(test::WaitExit(run.Start(second, "exit0")), 0) << run.Errors();
    EXPECT_EQ(InodeOf(library), unpacked);
    EXPECT_EQ(test::ReadFileBytes(JoinPath(run.record, "seen.kvt")), test::ReadFileBytes(kvt));
    EXPECT_EQ(run.RuntimeFolders(), std::set<std::string>{FileNameOf(runtime)});
    EXPECT_TRUE(run.CacheRootEntries().empty());

    // A runtime damaged since is not used: it is unpacked again, and the damaged copy swept.
    const std::string plugin = JoinPath(runtime, "plugins/platforms/libstandin.so");
    ASSERT_EQ(truncate(plugin.c_str(), 10), 0);
    EXPECT_EQ(run.Run("exit0"), 0) << run.Errors();
    EXPECT_EQ(SizeOf(plugin), 70000);
    EXPECT_NE(InodeOf(library), unpacked);
    EXPECT_EQ(run.Run("exit0"), 0) << run.Errors();
    EXPECT_TRUE(run.CacheRootEntries().empty());

    // Another build's executable gets a runtime folder of its own.
    const std::string otherPack = MakeRuntimePack(run.work.File(""), kOtherRuntimeId,
                                                  {{"lib/libstandin.so.1", "other build"}});
    const std::string third = run.work.File("Third.exe");
    JoinNotebookExe(KN_STUB_PROGRAM, kvt, run.work.File("viewer.sh"), otherPack, third);
    EXPECT_EQ(test::WaitExit(run.Start(third, "exit0")), 0) << run.Errors();
    EXPECT_EQ(test::ReadFileBytes(JoinPath(run.record, "runtime-lib.txt")), "other build");
    EXPECT_EQ(
        run.RuntimeFolders(),
        (std::set<std::string>{FileNameOf(runtime), "KelvoNotebook_Runtime_" + kOtherRuntimeId}));
}

// A runtime folder nobody has used for thirty days goes at the next start; one in use stays.
TEST(StubProcessTest, RuntimesUnusedForThirtyDaysAreSwept) {
    NotebookExeRun run;
    const std::string root = JoinPath(run.cacheHome, "kelvonotebook");
    mkdir(run.cacheHome.c_str(), 0700);
    mkdir(root.c_str(), 0700);
    const auto makeRuntime = [&](char letter, int daysAgo) {
        const std::string folder =
            JoinPath(root, "KelvoNotebook_Runtime_" + std::string(64, letter));
        mkdir(folder.c_str(), 0700);
        mkdir(JoinPath(folder, "lib").c_str(), 0700);
        test::WriteFileBytes(JoinPath(folder, "lib/libold.so"), "old");
        const std::string lock = JoinPath(folder, ".lock");
        test::WriteFileBytes(lock, "");
        const time_t when = time(nullptr) - static_cast<time_t>(daysAgo) * 24 * 60 * 60;
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        utimensat(AT_FDCWD, lock.c_str(), times, 0);
        return folder;
    };
    const std::string old = makeRuntime('1', 31);
    const std::string recent = makeRuntime('2', 29);
    const std::string held = makeRuntime('3', 45);
    const int lock = open(JoinPath(held, ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_SH), 0);

    EXPECT_EQ(run.Run("exit0"), 0) << run.Errors();
    close(lock);
    EXPECT_FALSE(test::PathExists(old));
    EXPECT_TRUE(test::PathExists(recent));
    EXPECT_TRUE(test::PathExists(held));
    EXPECT_EQ(run.RuntimeFolders(), (std::set<std::string>{FileNameOf(recent), FileNameOf(held),
                                                           "KelvoNotebook_Runtime_" + kRuntimeId}));
}

// Each reason the viewer cannot run is told in plain words, on stderr and, with a display, in a
// window of the desktop's message tool; nothing is left in the cache but a whole runtime.
TEST(StubProcessTest, WhenTheViewerCannotRunTheUserIsToldWhyAndNothingIsLeft) {
    constexpr char kMessageTool[] =
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$KN_TEST_RECORD/window.txt\"\n";
    struct Row {
        const char* name;
        std::function<void(NotebookExeRun&)> setUp;
        const char* mode;
        int exitCode;
        const char* message;
        bool display;
        bool runtimeStays;
    };
    const auto rejoinWith = [](NotebookExeRun& run, const std::string& pack) {
        JoinNotebookExe(KN_STUB_PROGRAM, run.work.File("CompNotebook.kvt"),
                        run.work.File("viewer.sh"), pack, run.exe);
    };
    const Row rows[] = {
        {"a C library older than the build's",
         [&](NotebookExeRun& run) {
             rejoinWith(run, MakeRuntimePack(run.work.File(""), kRuntimeId, kRuntimeFiles, "99.0"));
         },
         "exit0", 126, "its viewer needs the GNU C library 99.0 or newer, and this system has",
         true, false},
        {"no display", [](NotebookExeRun& run) { run.session.clear(); }, "exit0", 126,
         "no desktop display was found", false, false},
        {"a damaged runtime pack",
         [](NotebookExeRun& run) {
             std::string bytes = test::ReadFileBytes(run.exe);
             const size_t pack = test::ReadFileBytes(run.runtimePack).size();
             for (size_t i = 0; i < 8; ++i)
                 bytes[bytes.size() - pack + 88 + 12 + i] ^= 0x5A;
             test::WriteFileBytes(run.exe, bytes);
         },
         "exit0", 1, "is damaged: the viewer's runtime it carries", true, false},
        {"a runtime pack cut short",
         [&](NotebookExeRun& run) {
             const std::string pack = test::ReadFileBytes(run.runtimePack);
             const std::string cut = run.work.File("cut.pack");
             test::WriteFileBytes(cut, pack.substr(0, pack.size() - 10));
             rejoinWith(run, cut);
         },
         "exit0", 1, "is damaged: the viewer's runtime it carries", true, false},
        {"no runtime pack at all",
         [&](NotebookExeRun& run) {
             const std::string other = run.work.File("other.pack");
             test::WriteFileBytes(other, std::string(200, 'x'));
             rejoinWith(run, other);
         },
         "exit0", 1, "is not a runtime pack", true, false},
        {"a viewer the system cannot load", [](NotebookExeRun&) {}, "noload", 127,
         "the system could not load its viewer (", true, true},
        {"a viewer that finds no display it can use", [](NotebookExeRun&) {}, "abort",
         128 + SIGABRT, "its viewer stopped (qt.qpa.xcb: could not connect to display :57).", true,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NotebookExeRun run;
        test::TempDir tools;
        const std::string tool = JoinPath(tools.Path(), "zenity");
        test::WriteFileBytes(tool, kMessageTool);
        chmod(tool.c_str(), 0755);
        run.pathFirst = tools.Path();
        run.session.push_back("DISPLAY=:57");
        row.setUp(run);

        EXPECT_EQ(run.Run(row.mode), row.exitCode);
        const std::string errors = run.Errors();
        EXPECT_NE(errors.find(row.message), std::string::npos) << errors;
        const std::string window = JoinPath(run.record, "window.txt");
        if (row.display) {
            const std::string shown = test::ReadFileBytes(window);
            EXPECT_NE(shown.find(row.message), std::string::npos) << shown;
            EXPECT_EQ(shown.rfind("--error\n", 0), 0u) << shown;
        } else {
            EXPECT_FALSE(test::PathExists(window));
        }
        EXPECT_TRUE(run.CacheRootEntries().empty());
        EXPECT_EQ(run.RuntimeFolders().size(), row.runtimeStays ? 1u : 0u);
    }
}

// The runtime is checked by its content: a file changed without a change of size (a disk error,
// a partial copy) is found at the next start, or, when it changes after the check, by the viewer
// failing to start, and unpacked again; a whole runtime whose viewer fails is left as it is.
TEST(StubProcessTest, ARuntimeDamagedWithoutAChangeOfSizeIsUnpackedAgain) {
    const std::string library = "lib/libstandin.so.1";
    struct Row {
        const char* name;
        bool damageBefore;  // a byte of the library changed after the first run
        const char* mode;
        int exitCode;
        size_t starts;
        bool unpackedAgain;
        const char* message;
    } rows[] = {
        {"changed since the last run", true, "exit0", 0, 1, true, ""},
        {"changed while the viewer starts", false, "damage", 0, 2, true, ""},
        {"whole, and the system cannot load the viewer", false, "noload", 127, 1, false,
         "the system could not load its viewer"},
        {"whole, and the viewer crashed after its window showed", false, "shown", 128 + SIGSEGV, 1,
         false, "its viewer stopped"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NotebookExeRun run;
        ASSERT_EQ(run.Run("exit0"), 0) << run.Errors();
        const std::string runtime = run.ViewerEnvironment().at("runtime");
        const std::string file = JoinPath(runtime, library);
        const ino_t first = InodeOf(file);
        if (row.damageBefore) {
            std::string bytes = test::ReadFileBytes(file);
            bytes[5] ^= 0x20;
            chmod(file.c_str(), 0600);
            test::WriteFileBytes(file, bytes);
        }
        unlink(JoinPath(run.record, "starts").c_str());

        EXPECT_EQ(run.Run(row.mode), row.exitCode) << run.Errors();
        EXPECT_EQ(run.Starts(), row.starts);
        EXPECT_EQ(InodeOf(file) != first, row.unpackedAgain);
        EXPECT_EQ(test::ReadFileBytes(file), "stand-in library");
        EXPECT_NE(run.Errors().find(row.message), std::string::npos) << run.Errors();
        // The damaged copy, moved aside, goes at the next start.
        EXPECT_EQ(run.Run("exit0"), 0) << run.Errors();
        EXPECT_TRUE(run.CacheRootEntries().empty());
        EXPECT_EQ(run.RuntimeFolders(), std::set<std::string>{FileNameOf(runtime)});
    }
}

// What stands at the runtime folder's name and is not a folder of ours is never followed,
// moved or removed: the runtime takes the next name.
TEST(StubProcessTest, TheRuntimeFolderNameTakenByWhatIsNotOursIsLeftAlone) {
    struct Row {
        const char* name;
        std::function<void(const std::string& path, const std::string& elsewhere)> place;
    } rows[] = {
        {"a symbolic link to a folder",
         [](const std::string& path, const std::string& elsewhere) {
             ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
         }},
        {"a file", [](const std::string& path,
                      const std::string&) { test::WriteFileBytes(path, "not a runtime"); }},
        {"another user's folder",
         [](const std::string& path, const std::string&) {
             ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
             ASSERT_EQ(chown(path.c_str(), 1, 1), 0) << "changing owners needs root";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NotebookExeRun run;
        const std::string root = JoinPath(run.cacheHome, "kelvonotebook");
        mkdir(run.cacheHome.c_str(), 0700);
        mkdir(root.c_str(), 0700);
        const std::string taken = JoinPath(root, "KelvoNotebook_Runtime_" + kRuntimeId);
        const std::string elsewhere = run.work.File("elsewhere");
        mkdir(elsewhere.c_str(), 0700);
        row.place(taken, elsewhere);
        struct stat before;
        ASSERT_EQ(lstat(taken.c_str(), &before), 0);

        ASSERT_EQ(run.Run("exit0"), 0) << run.Errors();
        const std::string sibling = taken + "-2";
        EXPECT_EQ(run.ViewerEnvironment().at("runtime"), sibling);
        EXPECT_EQ(test::ReadFileBytes(JoinPath(run.record, "runtime-lib.txt")), "stand-in library");
        struct stat after;
        ASSERT_EQ(lstat(taken.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_TRUE(test::FolderNames(elsewhere).empty());

        // The next start takes the same folder as it is.
        const ino_t unpacked = InodeOf(JoinPath(sibling, "lib/libstandin.so.1"));
        ASSERT_EQ(run.Run("exit0"), 0) << run.Errors();
        EXPECT_EQ(run.ViewerEnvironment().at("runtime"), sibling);
        EXPECT_EQ(InodeOf(JoinPath(sibling, "lib/libstandin.so.1")), unpacked);
        EXPECT_TRUE(run.CacheRootEntries().empty());
    }
}

// A cache on a file system that does not let programs run (mounted noexec, made here in a mount
// namespace of the run's own) is found before anything is unpacked: the stub works under
// $XDG_RUNTIME_DIR instead, or says why it cannot run.
TEST(StubProcessTest, ACacheWhereProgramsMayNotRunIsNotUsed) {
    ASSERT_EQ(geteuid(), 0u) << "mounting a file system needs root (CI runs as root)";
    struct Row {
        const char* name;
        bool runtimeDir;
        int exitCode;
        const char* message;
    } rows[] = {
        {"the runtime folder lets programs run", true, 0, ""},
        {"no other folder", false, 126, "does not let programs run (it is mounted noexec)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NotebookExeRun run;
        mkdir(run.cacheHome.c_str(), 0700);
        if (row.runtimeDir) {
            run.runtimeDir = run.work.File("run-user");
            mkdir(run.runtimeDir.c_str(), 0700);
        }
        const pid_t pid = run.Start(
            "/usr/bin/unshare", "exit0",
            {"--mount", "--propagation", "private", "sh", "-c",
             "mount -t tmpfs -o noexec,mode=0700 tmpfs \"$XDG_CACHE_HOME\" && exec \"$0\"",
             run.exe});
        EXPECT_EQ(test::WaitExit(pid), row.exitCode) << run.Errors();
        EXPECT_NE(run.Errors().find(row.message), std::string::npos) << run.Errors();
        if (!row.runtimeDir) {
            EXPECT_EQ(run.Starts(), 0u);
            continue;
        }
        const std::string root = JoinPath(run.runtimeDir, "kelvonotebook");
        const auto env = run.ViewerEnvironment();
        EXPECT_EQ(env.at("runtime"), JoinPath(root, "KelvoNotebook_Runtime_" + kRuntimeId));
        EXPECT_EQ(FolderOf(env.at("staging")), root);
        EXPECT_EQ(FolderOf(FolderOf(env.at("program"))), root);
        EXPECT_EQ(test::FolderNames(root),
                  std::set<std::string>{"KelvoNotebook_Runtime_" + kRuntimeId});
    }
}

// The message window: xmessage gets the text folded into lines it can show whole; the window
// ends with the stub, whether the stub is asked to end or killed.
TEST(StubProcessTest, TheMessageWindowShowsWholeLinesAndEndsWithTheStub) {
    constexpr char kMessageTool[] =
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$KN_TEST_RECORD/window.txt\"\n"
        "echo $$ > \"$KN_TEST_RECORD/window.pid\"\nexec /bin/sleep 60\n";
    const struct {
        int signal;
        int exitCode;
    } cases[] = {{SIGTERM, 128 + SIGTERM}, {SIGINT, 128 + SIGINT}, {SIGKILL, 128 + SIGKILL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        NotebookExeRun run;
        test::TempDir tools;
        // xmessage alone, whatever tools the system has.
        test::WriteFileBytes(tools.File("xmessage"), kMessageTool);
        chmod(tools.File("xmessage").c_str(), 0755);
        run.pathOnly = tools.Path();
        run.session.push_back("DISPLAY=:57");
        JoinNotebookExe(
            KN_STUB_PROGRAM, run.work.File("CompNotebook.kvt"), run.work.File("viewer.sh"),
            MakeRuntimePack(run.work.File(""), kRuntimeId, kRuntimeFiles, "99.0"), run.exe);

        const pid_t stub = run.Start(run.exe, "exit0");
        const bool shown = run.WaitForRecord("window.pid");
        kill(stub, shown ? c.signal : SIGKILL);
        EXPECT_EQ(test::WaitExit(stub), c.exitCode);
        ASSERT_TRUE(shown) << run.Errors();

        // Every line fits the window, and together they are the message.
        std::istringstream lines(test::ReadFileBytes(JoinPath(run.record, "window.txt")));
        std::vector<std::string> args;
        for (std::string line; std::getline(lines, line);)
            args.push_back(line);
        ASSERT_GE(args.size(), 2u);
        std::string joined;
        for (size_t i = args.size() - 1; i < args.size(); --i) {
            if (args[i].rfind("This notebook cannot be shown", 0) == 0) {
                for (size_t j = i; j < args.size(); ++j) {
                    EXPECT_LE(args[j].size(), 64u) << args[j];
                    joined += (j > i ? " " : "") + args[j];
                }
                break;
            }
        }
        EXPECT_NE(run.Errors().find(joined), std::string::npos) << joined;
        EXPECT_GT(joined.size(), 100u) << joined;

        const pid_t window = std::stoi(test::ReadFileBytes(JoinPath(run.record, "window.pid")));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (StillSleeping(window) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(StillSleeping(window)) << "the window outlived the stub";
        if (StillSleeping(window))
            kill(window, SIGKILL);
    }
}

}  // namespace
}  // namespace kn
