/*
 * Removes a path depth first through folder descriptors. RemoveTree unlinks a non-folder itself
 * and hands a folder to TreeRemover. RemoveFolder opens the folder without following links, grants
 * itself access, lists and empties it, then removes it. It recurses into subfolders through the
 * open parent, so no path is resolved again. Non-folder entries go through the options'
 * unlinkEntry or unlinkat, and each failure is passed to onFileKept.
 */
#include "platform/base/FileTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

int DefaultUnlink(int folderFd, const char* name) {
    return unlinkat(folderFd, name, 0);
}

class TreeRemover {
public:
    explicit TreeRemover(const RemoveTreeOptions& options) : options_(options) {}

    // Empties and removes the folder `name` of the open folder parentFd.
    void RemoveFolder(int parentFd, const std::string& name, const std::string& path) {
        // O_NOFOLLOW makes a link that took the folder's place fail to open, so nothing outside
        // the tree is entered.
        UniqueFd fd(
            openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.Valid() && errno == EACCES) {
            // A folder without read or search permission: make it ours to empty.
            fchmodat(parentFd, name.c_str(), 0700, 0);
            fd.Reset(
                openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        if (!fd.Valid())
            return;
        struct stat st;
        // Unlinking entries needs write and search permission on the folder, so the owner bits
        // that are missing are added.
        if (fstat(fd.Get(), &st) == 0 && (st.st_mode & 0700) != 0700)
            fchmod(fd.Get(), st.st_mode | 0700);
        EmptyFolder(std::move(fd), path);
        // Its result is ignored: a folder left non-empty stays, and RemoveTree's final lstat
        // reports it.
        unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
    }

private:
    void EmptyFolder(UniqueFd folder, const std::string& path) {
        DIR* dir = fdopendir(folder.Get());
        if (!dir)
            return;
        // The listing owns the descriptor from here on and closes it.
        const int fd = folder.Release();
        // Names are collected first: removing entries while reading may make readdir skip some.
        std::vector<std::pair<std::string, bool>> entries;
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            bool isFolder = false;
            struct stat st;
            // An entry that cannot be stat'ed counts as a non-folder and is handed to unlink.
            if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                isFolder = S_ISDIR(st.st_mode);
            }
            entries.emplace_back(name, isFolder);
        }
        for (const auto& [name, isFolder] : entries) {
            const std::string entryPath = JoinPath(path, name);
            if (isFolder) {
                RemoveFolder(fd, name, entryPath);
            } else {
                const auto& unlinkEntry = options_.unlinkEntry;
                const int rc =
                    unlinkEntry ? unlinkEntry(fd, name.c_str()) : DefaultUnlink(fd, name.c_str());
                if (rc != 0 && options_.onFileKept)
                    options_.onFileKept(entryPath);
            }
        }
        closedir(dir);
    }

    // A reference to the caller's options: the remover must not outlive them, and RemoveTree's
    // local one does not.
    const RemoveTreeOptions& options_;
};

}  // namespace

bool RemoveTree(const std::string& givenPath, const RemoveTreeOptions& options) {
    // "folder/" would make lstat follow a link named folder; the root is never removed.
    std::string path = givenPath;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || path == "/")
        return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) {
        const int rc = options.unlinkEntry ? options.unlinkEntry(AT_FDCWD, path.c_str())
                                           : DefaultUnlink(AT_FDCWD, path.c_str());
        if (rc != 0 && options.onFileKept)
            options.onFileKept(path);
        return rc == 0;
    }
    TreeRemover remover(options);
    remover.RemoveFolder(AT_FDCWD, path, path);
    // The result depends only on whether the path can still be lstat'ed, not on the individual
    // steps.
    return lstat(path.c_str(), &st) != 0;
}

}  // namespace kn
