#include "bench/support/EditorBench.h"

#include <cstdlib>
#include <filesystem>

namespace kn::bench {

PrivateFolder EditorBenchFolder(const std::string& prefix) {
    PrivateFolder folder(std::filesystem::temp_directory_path().string(), prefix);
    // The editor's private folders go into the benchmark's own folder.
    std::filesystem::create_directory(folder.File("cache"));
    setenv("XDG_CACHE_HOME", folder.File("cache").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "default.warning=false", 1);
    return folder;
}

}  // namespace kn::bench
