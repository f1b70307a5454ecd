#pragma once

#include <functional>
#include <string>

namespace kn {

struct RemoveTreeOptions {
    // Called with the path of each entry other than a folder that could not be removed.
    std::function<void(const std::string& path)> onFileKept;
    // Removes one non-folder entry of an open folder; unlinkat(2) by default. Tests replace it
    // to make a file resist removal, which root cannot provoke with permissions.
    std::function<int(int folderFd, const char* name)> unlinkEntry;
};

// Removes a file, a symbolic link, or a folder with everything in it. Symbolic links are removed
// themselves and never followed; folders without write or search permission are made
// accessible before they are emptied. Failures are passed to onFileKept (files) or ignored
// (folders left non-empty); nothing is raised. Returns true when the path is gone afterwards.
bool RemoveTree(const std::string& path, const RemoveTreeOptions& options = {});

}  // namespace kn
