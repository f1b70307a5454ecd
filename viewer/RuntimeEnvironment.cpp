#include "viewer/RuntimeEnvironment.h"

#include <cstdlib>
#include <string>

#include "notebook/NotebookExeNames.h"

namespace kn {

bool StartedWithRuntime() {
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

void RestoreUserEnvironment() {
    if (!StartedWithRuntime())
        return;
    for (const char* name : kRuntimeVariables) {
        const std::string saved = std::string(kUserValuePrefix) + name;
        if (const char* user = std::getenv(saved.c_str())) {
            const std::string value = user;
            setenv(name, value.c_str(), 1);
            unsetenv(saved.c_str());
        } else {
            unsetenv(name);
        }
    }
    unsetenv(kRuntimeVariable);
}

}  // namespace kn
