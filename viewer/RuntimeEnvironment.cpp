/*
 * Reads and clears the environment variables the stub sets when it starts the viewer against its
 * runtime, and handles the pipe through which the viewer tells the stub that its window shows.
 * Reading has to come before clearing: RestoreUserEnvironment unsets kRuntimeVariable, after which
 * StartedWithRuntime is false and RuntimeFolder is empty. Likewise ClearStubVariables removes
 * kShownVariable, which ShownPipe reads.
 */
#include "viewer/RuntimeEnvironment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "notebook/NotebookExeNames.h"
#include "platform/base/Paths.h"

namespace kn {

bool StartedWithRuntime() {
    // An empty value counts as not started with a runtime.
    const char* runtime = std::getenv(kRuntimeVariable);
    return runtime && *runtime;
}

std::vector<std::string> RuntimeVariables() {
    std::vector<std::string> variables;
    for (const char* name : kRuntimeVariables) {
        if (const char* value = std::getenv(name))
            variables.push_back(std::string(name) + "=" + value);
    }
    return variables;
}

std::string RuntimeFolder() {
    const char* runtime = std::getenv(kRuntimeVariable);
    return runtime ? runtime : "";
}

std::string RuntimePluginFolder() {
    return StartedWithRuntime() ? JoinPath(std::getenv(kRuntimeVariable), "plugins") : "";
}

void RestoreUserEnvironment() {
    if (!StartedWithRuntime())
        return;
    for (const char* name : kRuntimeVariables) {
        // For each runtime variable the user's own value, if any, is kept under the prefixed name.
        // It is restored and its copy removed; otherwise the variable is unset.
        const std::string saved = std::string(kUserValuePrefix) + name;
        if (const char* user = std::getenv(saved.c_str())) {
            // The value is copied first because setenv and unsetenv can invalidate the pointer
            // getenv returned.
            const std::string value = user;
            setenv(name, value.c_str(), 1);
            unsetenv(saved.c_str());
        } else {
            unsetenv(name);
        }
    }
    unsetenv(kRuntimeVariable);
}

void ClearStubVariables() {
    unsetenv(kStagingVariable);
    unsetenv(kShownVariable);
}

int ShownPipe() {
    const char* value = std::getenv(kShownVariable);
    if (!value || !*value)
        return -1;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    struct stat st;
    // Only a pipe is written to: a number that names any other file is not the stub's.
    if (*end != '\0' || fd < 3 || fd > 65535 || fstat(static_cast<int>(fd), &st) != 0 ||
        !S_ISFIFO(st.st_mode))
        return -1;
    // Close-on-exec keeps the pipe from leaking into programs the viewer starts.
    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
}

void TellWindowShown(int fd) {
    if (fd < 0)
        return;
    const char byte = 1;
    // The byte is written once and the descriptor closed; a failed write is neither reported nor
    // retried.
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
    close(fd);
}

}  // namespace kn
