#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kn::test {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(std::string_view name) const;

private:
    std::string path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);
bool PathExists(const std::string& path);  // lstat: a dangling link exists

// The names in a folder, "." and ".." left out, sorted; empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

// Points HOME, XDG_CACHE_HOME, XDG_DATA_HOME and XDG_CONFIG_HOME at folders inside a
// temporary folder for the lifetime of the object, then restores them.
class ScopedUserHome {
public:
    ScopedUserHome();
    ~ScopedUserHome();
    ScopedUserHome(const ScopedUserHome&) = delete;
    ScopedUserHome& operator=(const ScopedUserHome&) = delete;

    const std::string& Home() const { return home_.Path(); }
    std::string CacheHome() const;

private:
    TempDir home_;
    struct Saved {
        const char* name;
        std::string value;
        bool wasSet;
    };
    Saved saved_[4];
};

}  // namespace kn::test
