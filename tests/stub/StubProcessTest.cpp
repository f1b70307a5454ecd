// Runs the real stub at the head of notebook executables joined by the editor's join, with a
// shell script standing in for the viewer. The script records what it was given and then does
// what KN_TEST_MODE asks: exit with a code, die by a signal, wait for a signal, or leave files.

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
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace kn {
namespace {

constexpr char kViewerScript[] = R"sh(#!/bin/sh
rec="$KN_TEST_RECORD"
{
  echo "args=$#"
  echo "staging=$KELVO_NOTEBOOK_STAGING"
  echo "program=$0"
  echo "programmode=$(stat -c %a "$0")"
  echo "foldermode=$(stat -c %a "$(dirname "$0")")"
  echo "stagingmode=$(stat -c %a "$KELVO_NOTEBOOK_STAGING")"
} > "$rec/env.txt"
ls -A "$KELVO_NOTEBOOK_STAGING" > "$rec/staging.txt"
cp "$KELVO_NOTEBOOK_STAGING/CompNotebook.kvt" "$rec/seen.kvt"
case "$KN_TEST_MODE" in
  exit*) exit "${KN_TEST_MODE#exit}" ;;
  kill) kill -KILL $$ ;;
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

int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

class NotebookExeRun {
public:
    // viewer: the program joined as the viewer; the recording script when empty.
    explicit NotebookExeRun(std::string viewer = {}) {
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
        JoinNotebookExe(KN_STUB_PROGRAM, kvt, viewer, exe);
    }

    // Starts a notebook executable with the cache home in the work folder and the viewer's mode.
    pid_t Start(const std::string& program, const std::string& mode,
                const std::vector<std::string>& args = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_CACHE_HOME=", 0) != 0 && entry.rfind("KN_TEST_", 0) != 0 &&
                entry.rfind("KELVO_NOTEBOOK_STAGING=", 0) != 0 &&
                (pathFirst.empty() || entry.rfind("PATH=", 0) != 0)) {
                env.push_back(entry);
            }
        }
        if (!pathFirst.empty()) {
            const char* path = std::getenv("PATH");
            env.push_back("PATH=" + pathFirst + ":" + (path ? path : "/usr/bin:/bin"));
        }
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

    static int Wait(pid_t pid) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return -1;
        }
        return ExitCodeOf(status);
    }

    int Run(const std::string& mode, const std::vector<std::string>& args = {}) {
        return Wait(Start(exe, mode, args));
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

    // What the stub left in the cache root.
    std::set<std::string> CacheRootEntries() const {
        return test::FolderNames(JoinPath(cacheHome, "kelvonotebook"));
    }

    WorkDir work;
    std::string cacheHome = work.File("cache");
    std::string record = work.File("record");
    std::string errorsPath = work.File("errors.txt");
    std::string exe = work.File("My notebook.exe");
    std::string kvtBytes;
    // A folder searched before the PATH the tests were given, when set.
    std::string pathFirst;
};

// Every notebook executable carries the stub, and the machine that runs it may lack the C++ run
// time of the build machine: the stub asks the dynamic loader for the C library alone (and for
// the loader itself, the program's interpreter, which comes with the C library). It stays small.
TEST(StubProcessTest, TheStubNeedsOnlyTheCLibrary) {
    const std::string dynamic = test::CommandOutput("readelf -d '" KN_STUB_PROGRAM "' 2>&1");
    const std::string headers = test::CommandOutput("readelf -l '" KN_STUB_PROGRAM "' 2>&1");
    std::set<std::string> needed;
    std::istringstream lines(dynamic);
    for (std::string line; std::getline(lines, line);) {
        const auto open = line.find("Shared library: [");
        if (line.find("(NEEDED)") != std::string::npos && open != std::string::npos)
            needed.insert(line.substr(open + 17, line.find(']', open) - open - 17));
    }
    const std::string request = "Requesting program interpreter: ";
    const auto at = headers.find(request);
    ASSERT_NE(at, std::string::npos) << headers;
    const std::string interpreter = FileNameOf(
        headers.substr(at + request.size(), headers.find(']', at) - at - request.size()));
    EXPECT_TRUE(needed.count("libc.so.6")) << dynamic;
    needed.erase("libc.so.6");
    needed.erase(interpreter);
    EXPECT_TRUE(needed.empty()) << dynamic;

    struct stat st;
    ASSERT_EQ(stat(KN_STUB_PROGRAM, &st), 0);
    EXPECT_LT(st.st_size, 256 * 1024);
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
        const int exitCode = NotebookExeRun::Wait(stub);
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
    NotebookExeRun::Wait(stub);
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
        EXPECT_EQ(NotebookExeRun::Wait(run.Start(bad, "exit0")), 1);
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
    JoinNotebookExe(KN_STUB_PROGRAM, kvt, notProgram, run.exe);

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
    EXPECT_EQ(NotebookExeRun::Wait(run.Start(KN_STANDIN_VIEWER, "exit0")), 0) << run.Errors();
    const auto seen = run.ViewerRecord();
    EXPECT_NE(seen.at("staging").find("KELVO_NOTEBOOK_STAGING is not set"), std::string::npos);
    EXPECT_EQ(seen.at("armed"), "0");
    EXPECT_EQ(seen.at("performed"), "0");
    EXPECT_EQ(seen.at("program-left"), "1");
    EXPECT_TRUE(test::PathExists(KN_STANDIN_VIEWER));
}

}  // namespace
}  // namespace kn
