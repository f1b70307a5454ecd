#include "stub/UserMessage.h"

#include <spawn.h>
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

extern char** environ;

namespace kn {
namespace {

constexpr char kTitle[] = "Kelvo Notebook";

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

// The message tools, each with its arguments for an error window.
std::vector<std::string> ToolArguments(const std::string& tool, const std::string& text) {
    if (tool == "zenity")
        return {"--error", "--no-markup", "--title", kTitle, "--text", text};
    if (tool == "kdialog")
        return {"--title", kTitle, "--error", text};
    return {"-center", text};  // xmessage
}

void ShowWindow(const std::string& text) {
    for (const char* tool : {"zenity", "kdialog", "xmessage"}) {
        const std::string program = FindOnPath(tool);
        if (program.empty())
            continue;
        std::vector<std::string> args{program};
        for (std::string& a : ToolArguments(tool, text))
            args.push_back(std::move(a));
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The stub blocks the signals it passes on; the tool gets the defaults back.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
        pid_t pid;
        const int err = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
        if (err != 0)
            continue;
        int status;
        RetryInterrupted([&] { return waitpid(pid, &status, 0); });
        return;
    }
}

}  // namespace

void CheckDisplay() {
    if (HasWindowDisplay() || IsSet("QT_QPA_PLATFORM"))
        return;
    throw Error(
        "This notebook cannot be shown: no desktop display was found (neither DISPLAY "
        "nor WAYLAND_DISPLAY is set). Start it from a desktop session.");
}

void TellUser(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (HasWindowDisplay())
        ShowWindow(text);
}

}  // namespace kn
