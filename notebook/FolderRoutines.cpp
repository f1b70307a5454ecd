/*
 * Deletes folder trees through RemoveTree, reporting each file it keeps through the notifier. Also
 * counts the non-folder entries of one folder whose names match a mask, using fnmatch. Before
 * matching, bracket and backslash are escaped, so only "*" and "?" act as wildcards.
 */
#include "notebook/FolderRoutines.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <memory>

#include "platform/base/FileTree.h"
#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

// Only "*" and "?" are wildcards: everything else, "[" and "\" included, matches itself.
std::string FnmatchPattern(const std::string& wildcards) {
    // Each literal character is escaped with a backslash, which fnmatch treats as a quote because
    // no FNM_NOESCAPE is passed. For example, "a[1].jpg" becomes "a\[1\].jpg".
    std::string pattern;
    for (char c : wildcards) {
        if (c == '[' || c == ']' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

bool DeleteFolderTree(const std::string& folder, const UnlinkEntryFunction& unlinkEntry) {
    std::string path = folder;
    // Trailing slashes are cut, keeping a lone "/", so lstat sees the entry itself; "link/" would
    // follow a link to a folder.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return true;
    }
    RemoveTreeOptions options;
    options.onFileKept = [](const std::string& kept) { ShowMessage("Could NOT delete " + kept); };
    options.unlinkEntry = unlinkEntry;
    RemoveTree(path, options);
    // The result is true even when files were kept and reported.
    return true;
}

int CountFiles(const std::string& mask) {
    const std::string pattern = FnmatchPattern(FileNameOf(mask));
    // A mask ending in "/" has no name part, so nothing can match it.
    if (pattern.empty()) {
        return 0;
    }
    const std::string folder = FolderOf(mask);
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        return 0;
    }
    const int folderFd = dirfd(dir.get());
    int count = 0;
    // readdir lists hidden names and "." and ".." too; with flags 0 a "*" matches them, but the
    // two dot entries are folders and go uncounted.
    while (const dirent* entry = readdir(dir.get())) {
        if (fnmatch(pattern.c_str(), entry->d_name, 0) != 0) {
            continue;
        }
        struct stat st;
        // A link counts as what it points to; a dangling one as a file.
        if (fstatat(folderFd, entry->d_name, &st, 0) != 0 &&
            fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry removed since readdir listed it is skipped.
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            ++count;
        }
    }
    return count;
}

}  // namespace kn
