#include "stub/UserMessage.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/Paths.h"
#include "stub/StubExit.h"
#include "stub/ViewerProcess.h"

extern char** environ;

namespace kn {
namespace {

constexpr char kTitle[] = "Kelvo Notebook";
// xmessage's lines: a window of about half a screen's width in its default font.
constexpr size_t kMessageColumns = 64;

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

bool HasWindowDisplay() {
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

// The program name found in a folder of PATH, or "".
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    const std::string folders = path;
    size_t start = 0;
    for (;;) {
        const size_t colon = folders.find(':', start);
        const std::string folder = folders.substr(start, colon - start);
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = JoinPath(folder, program);
            struct stat st;
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string::npos)
            return {};
        start = colon + 1;
    }
}

// The message tools, each with its arguments for an error window. zenity and kdialog wrap the
// text themselves; xmessage shows each line as it is given.
std::vector<std::string> ToolArguments(const std::string& tool, const std::string& text) {
    if (tool == "zenity")
        return {"--error", "--no-markup", "--title", kTitle, "--text", text};
    if (tool == "kdialog")
        return {"--title", kTitle, "--error", text};
    return {"-center", "-title", kTitle, FoldLines(text, kMessageColumns)};  // xmessage
}

// Starts the tool; it ends with the stub however the stub ends (SIGKILL included), so that no
// window is left behind telling about a program that is gone.
pid_t StartTool(const std::string& program, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);  // the stub ended before the line above
    // The stub blocks the signals it passes on; the tool gets the defaults back.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
}

int ShowWindow(const std::string& text) {
    for (const char* tool : {"zenity", "kdialog", "xmessage"}) {
        const std::string program = FindOnPath(tool);
        if (program.empty())
            continue;
        std::vector<std::string> args{program};
        for (std::string& a : ToolArguments(tool, text))
            args.push_back(std::move(a));
        const pid_t pid = StartTool(program, std::move(args));
        if (pid < 0)
            continue;
        int status = 0;
        const int sig = WaitChildOrSignal(pid, status);
        if (sig > 0) {
            // Asked to stop while the window shows: the window goes too.
            kill(pid, SIGTERM);
            RetryInterrupted([&] { return waitpid(pid, &status, 0); });
        }
        return sig > 0 ? sig : 0;
    }
    return 0;
}

}  // namespace

void CheckDisplay() {
    if (HasWindowDisplay() || IsSet("QT_QPA_PLATFORM"))
        return;
    throw CannotRunHere(
        "This notebook cannot be shown: no desktop display was found (neither DISPLAY "
        "nor WAYLAND_DISPLAY is set). Start it from a desktop session.");
}

std::string FoldLines(const std::string& text, size_t width) {
    std::string folded;
    size_t lineLength = 0;
    size_t start = 0;
    while (start < text.size()) {
        if (text[start] == ' ') {
            ++start;
            continue;
        }
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const size_t word = end - start;
        if (lineLength > 0 && lineLength + 1 + word > width) {
            folded += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            folded += ' ';
            ++lineLength;
        }
        folded.append(text, start, word);
        lineLength += word;
        start = end;
    }
    return folded;
}

int TellUser(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return HasWindowDisplay() ? ShowWindow(text) : 0;
}

}  // namespace kn
