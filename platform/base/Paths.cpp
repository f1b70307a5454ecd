/*
 * Builds and checks the paths the program uses. It provides the path string helpers, finds the
 * home folder from $HOME or a password file, and makes the cache and runtime roots, which are
 * refused unless they are real folders of this user that others cannot write. PrivateFolder makes
 * a locked, uniquely named folder under such a root and removes its tree on destruction, through a
 * removal hook that tests may replace.
 */
#include "platform/base/Paths.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/base/Error.h"
#include "platform/base/FileTree.h"
#include "platform/base/Notifier.h"
#include "platform/base/WholeFile.h"

namespace kn {
namespace {

std::function<int(int, const char*)>& PrivateFolderUnlink() {
    // A function-local static holds the hook; it stays empty unless a test sets one.
    static std::function<int(int, const char*)> unlink;
    return unlink;
}

}  // namespace

void SetPrivateFolderUnlinkForTesting(std::function<int(int folderFd, const char* name)> unlink) {
    PrivateFolderUnlink() = std::move(unlink);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // Trailing slashes are trimmed, but a lone "/" is kept. JoinPath("/a//", "/b") gives "/a/b",
    // JoinPath("/", "x") gives "/x", and JoinPath("", "x") gives "x".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    if (path.empty())
        return std::string(name);
    if (path != "/")
        path += '/';
    path += name;
    return path;
}

std::string FileNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

bool IsBareFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0')
            return false;
    }
    return true;
}

namespace {

// Makes one folder of the cache path (mode 0700 when new) and checks that it is a real folder of
// this user, never a symbolic link planted by someone else.
void EnsureOwnFolder(const std::string& path) {
    // mkdir reports EEXIST for an entry of any kind, a symbolic link included. The lstat below,
    // which does not follow links, decides what is really there.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        ThrowSystemError("Cannot create the folder", path, errno);
    }
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        ThrowSystemError("Cannot read the folder", path, errno);
    if (S_ISLNK(st.st_mode))
        throw Error("The folder \"" + path + "\" is a symbolic link");
    if (!S_ISDIR(st.st_mode))
        throw Error("\"" + path + "\" is not a folder");
    if (st.st_uid != geteuid())
        throw Error("The folder \"" + path + "\" belongs to another user");
    // Group or other write permission would let others add or remove entries. The message shows
    // the mode in octal, for example 0775.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        throw Error("The folder \"" + path + "\" is open to others (mode " + mode +
                    "): only its owner may write there");
    }
}

std::string CacheHome() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored and the home-based default is used.
    if (xdg && *xdg == '/')
        return xdg;
    return JoinPath(HomeFolder(), ".cache");
}

// The folder kelvonotebook under home, made when missing and checked.
std::string OwnFolderUnder(const std::string& home) {
    const std::string root = JoinPath(home, "kelvonotebook");
    EnsureOwnFolder(root);
    return root;
}

}  // namespace

std::string PasswordFileHome(uid_t uid, const std::string& passwordFile) {
    // Password files of many thousand users stay far below this.
    constexpr uint64_t kPasswordFileCap = 64 << 20;
    std::string text;
    try {
        const std::vector<uint8_t> bytes = ReadWholeFile(passwordFile, kPasswordFileCap, {});
        text.assign(bytes.begin(), bytes.end());
    } catch (const Error&) {
        return {};
    }
    const std::string id = std::to_string(uid);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        std::string_view fields[7];
        size_t count = 0, from = 0;
        // Takes at most seven colon-separated fields; the last field runs to the line's end
        // because substr clips npos. For example, "u:x:1000:1000::/home/u:/bin/sh" gives fields[2]
        // "1000" and fields[5] "/home/u".
        while (count < 7) {
            const size_t colon = line.find(':', from);
            fields[count++] = line.substr(from, colon - from);
            if (colon == std::string_view::npos)
                break;
            from = colon + 1;
        }
        // Six fields suffice because the home is the sixth. The first line with this uid and an
        // absolute home wins.
        if (count >= 6 && fields[2] == id && !fields[5].empty() && fields[5][0] == '/')
            return std::string(fields[5]);
    }
    return {};
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    std::string fromFile = PasswordFileHome(getuid());
    if (fromFile.empty())
        throw Error("The home folder is not known: HOME is not set and /etc/passwd names none");
    return fromFile;
}

std::string CacheRootPath() {
    return JoinPath(CacheHome(), "kelvonotebook");
}

std::string CacheRoot() {
    const std::string home = CacheHome();
    // The cache home itself may be shared or a link the user made; create it if missing.
    struct stat st;
    // stat follows links, so a cache home that links to a folder is accepted. Only a missing cache
    // home is created, and only when its parent folder already exists.
    if (stat(home.c_str(), &st) != 0) {
        if (errno != ENOENT)
            ThrowSystemError("Cannot read the folder", home, errno);
        const std::string parent = FolderOf(home);
        if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            throw Error("Cannot create the cache folder \"" + home + "\"");
        }
        if (mkdir(home.c_str(), 0700) != 0 && errno != EEXIST) {
            ThrowSystemError("Cannot create the folder", home, errno);
        }
    }
    return OwnFolderUnder(home);
}

std::string RuntimeDirRootPath() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || *dir != '/')
        return {};
    return JoinPath(dir, "kelvonotebook");
}

std::string RuntimeDirRoot() {
    const std::string root = RuntimeDirRootPath();
    if (root.empty())
        throw Error("XDG_RUNTIME_DIR names no folder");
    struct stat st;
    const std::string dir = FolderOf(root);
    // dir is XDG_RUNTIME_DIR without a trailing slash. It must already exist, since only
    // kelvonotebook under it is created.
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw Error("XDG_RUNTIME_DIR names no folder (\"" + dir + "\")");
    return OwnFolderUnder(dir);
}

bool AllowsPrograms(const std::string& path) {
    struct statvfs st;
    // When statvfs fails the answer is true, so callers go on as if the file system allowed
    // programs.
    return statvfs(path.c_str(), &st) != 0 || (st.f_flag & ST_NOEXEC) == 0;
}

PrivateFolder::PrivateFolder(std::string_view prefix) : PrivateFolder(CacheRoot(), prefix) {}

PrivateFolder::PrivateFolder(std::string_view parent, std::string_view prefix) {
    path_ = MakeLockedFolder(std::string(parent), prefix, lock_);
}

PrivateFolder::~PrivateFolder() {
    Remove();
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : path_(std::move(other.path_)), lock_(std::move(other.lock_)) {
    // Clearing the source's path makes its later Remove return at once, so only this object
    // removes the folder.
    other.path_.clear();
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
    if (this != &other) {
        // The folder held so far is removed before the other one is taken over.
        Remove();
        path_ = std::move(other.path_);
        other.path_.clear();
        lock_ = std::move(other.lock_);
    }
    return *this;
}

void PrivateFolder::Remove() noexcept {
    if (path_.empty())
        return;
    // Every exception is swallowed because Remove is noexcept and runs from the destructor.
    try {
        RemoveTreeOptions options;
        options.unlinkEntry = PrivateFolderUnlink();
        // What is left is reported once, by the folder that holds it.
        if (!RemoveTree(path_, options))
            ShowMessage("Could NOT delete " + path_);
    } catch (...) {
    }
    path_.clear();
    // The lock goes only after the tree is removed, so a sweep never finds the folder unlocked
    // while it is still half removed.
    lock_.Release();
}

std::string PrivateFolder::Release() noexcept {
    std::string path;
    // Swapping leaves path_ empty, so a later Remove or the destructor removes nothing.
    path.swap(path_);
    lock_.Release();
    return path;
}

}  // namespace kn
