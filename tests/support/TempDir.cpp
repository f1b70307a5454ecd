/*
 * Makes and removes the temporary folders tests work in, reads and writes whole files, lists
 * folders, and points a test's home and XDG folders into a temporary folder. ScopedUserHome builds
 * its TempDir before saved_, as declared, so the folders it sets exist first; on destruction it
 * restores the variables, and only then is the TempDir's tree removed.
 */
#include "tests/support/TempDir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"

namespace kn::test {

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp replaces the six X's in place, so pattern then
    // holds the folder it made.
    std::string pattern = JoinPath(tmp && *tmp ? tmp : "/tmp", "kn-test-XXXXXX");
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    RemoveTree(path_);
}

std::string TempDir::File(std::string_view name) const {
    return JoinPath(path_, name);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A second check catches a write that failed after the file opened.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool PathExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    // readdir returns no set order; sorting lets tests compare lists directly.
    std::sort(names.begin(), names.end());
    return names;
}

ScopedUserHome::ScopedUserHome()
    : saved_{{"HOME", {}, false},
             {"XDG_CACHE_HOME", {}, false},
             {"XDG_DATA_HOME", {}, false},
             {"XDG_CONFIG_HOME", {}, false}} {
    // wasSet tells an unset variable from an empty one, so the destructor unsets rather than
    // leaving it empty.
    for (auto& s : saved_) {
        if (const char* v = std::getenv(s.name)) {
            s.value = v;
            s.wasSet = true;
        }
    }
    // The three folders are only named here; nothing creates them.
    const std::string cache = CacheHome();
    const std::string data = JoinPath(home_.Path(), ".local/share");
    const std::string config = JoinPath(home_.Path(), ".config");
    setenv("HOME", home_.Path().c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

ScopedUserHome::~ScopedUserHome() {
    for (auto& s : saved_) {
        if (s.wasSet)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
}

std::string ScopedUserHome::CacheHome() const {
    return JoinPath(home_.Path(), ".cache");
}

}  // namespace kn::test
