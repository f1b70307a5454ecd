/*
 * Rebuilds a path with each element spelled as the folders on disk spell it, matching names
 * without regard to case. Elements resolves "." and ".." by text alone; TrueCasePath then walks
 * the elements from the root, asking DiskFileName at each step for the spelling within the folder
 * built so far. Every later folder is therefore opened under its spelling on disk, and an element
 * with no match keeps its given spelling.
 */
#include "notebook/TrueCasePath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "notebook/CaseFold.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

// Deleter that lets unique_ptr close the directory stream on every return.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The elements of an absolute path after "." and ".." are resolved by their text.
std::vector<std::string> Elements(std::string_view path) {
    std::vector<std::string> elements;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view element = path.substr(0, slash);
        // With no slash left the element is the last one and the rest becomes empty, ending the
        // loop.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (element.empty() || element == ".") {
            continue;
        }
        if (element == "..") {
            // A ".." at the root stays at the root: "/../a" gives just "a".
            if (!elements.empty()) {
                elements.pop_back();
            }
            continue;
        }
        elements.emplace_back(element);
    }
    return elements;
}

}  // namespace

std::string DiskFileName(const std::string& folder, const std::string& name) {
    struct stat st;
    // An exact name needs no scan; lstat also counts a dangling link as an entry.
    if (lstat(JoinPath(folder, name).c_str(), &st) == 0) {
        return name;
    }
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        return name;
    }
    const std::string folded = FoldCase(name);
    std::string found;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string candidate = entry->d_name;
        // Of several matches the smallest in byte order wins, whatever order readdir gives: for
        // "notes", both "Notes" and "NOTES" match and "NOTES" is kept.
        if (FoldCase(candidate) == folded && (found.empty() || candidate < found)) {
            found = candidate;
        }
    }
    return found.empty() ? name : found;
}

std::string TrueCasePath(std::string_view path, std::string_view currentFolder) {
    std::string absolute;
    if (path.empty() || path.front() != '/') {
        absolute = JoinPath(currentFolder, path);
    } else {
        absolute = path;
    }
    std::string result;
    for (const std::string& element : Elements(absolute)) {
        // An empty result means the walk is still at the root, so the first element is looked up
        // in "/".
        result = JoinPath(result.empty() ? "/" : result,
                          DiskFileName(result.empty() ? "/" : result, element));
    }
    // A path with no elements left, such as "/.." or "/", gives the root.
    return result.empty() ? "/" : result;
}

std::string TrueCasePath(std::string_view path) {
    std::string current;
    // An absolute path needs no current folder, so getcwd is called only for a relative one.
    if (path.empty() || path.front() != '/') {
        std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
        if (!cwd) {
            ThrowSystemError("Cannot read the current folder", ".", errno);
        }
        current = cwd.get();
    }
    return TrueCasePath(path, current);
}

}  // namespace kn
