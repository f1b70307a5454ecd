#include "stub/LibcVersion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"
#include "stub/StubExit.h"

namespace kn {
namespace {

// The loader is a few hundred kilobytes, the C library a few megabytes; nothing larger is read.
constexpr off_t kMaxLibraryFile = 64 << 20;

// What the loader prints for --version, and the C library when it is run, holds "... release
// version 2.36.": the text is read from their files, so that nothing of the system is run.
constexpr char kVersionMark[] = " release version ";

std::string Text(LibcVersion v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor);
}

// The version in the text " release version X.Y" in a file of the C library, if any.
std::optional<LibcVersion> VersionInFile(const std::string& path) {
    UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (!file.Valid() || fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kMaxLibraryFile)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    const ssize_t n = ReadFullyAt(file.Get(), bytes.data(), bytes.size(), 0);
    if (n <= 0)
        return std::nullopt;
    bytes.resize(static_cast<size_t>(n));
    for (size_t at = bytes.find(kVersionMark); at != std::string::npos;
         at = bytes.find(kVersionMark, at + 1)) {
        LibcVersion v;
        const std::string tail = bytes.substr(at + std::strlen(kVersionMark), 16);
        if (std::sscanf(tail.c_str(), "%u.%u", &v.major, &v.minor) == 2 && v.major > 0)
            return v;
    }
    return std::nullopt;
}

bool PathExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

SystemLibc FindSystemLibc(const std::string& loader) {
    SystemLibc system;
    struct stat st;
    if (stat(loader.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return system;
    system.present = true;
    // Loaders before 2.33 print no version of their own, but the C library beside them always
    // has its banner; before 2.34 the loader's own name held the version too.
    char real[PATH_MAX];
    const std::string resolved = realpath(loader.c_str(), real) ? real : loader;
    system.version = VersionInFile(resolved);
    if (!system.version)
        system.version = VersionInFile(JoinPath(FolderOf(resolved), "libc.so.6"));
    LibcVersion v;
    char tail = 0;
    if (!system.version &&
        std::sscanf(FileNameOf(resolved).c_str(), "ld-%u.%u.s%c", &v.major, &v.minor, &tail) == 3 &&
        tail == 'o') {
        system.version = v;
    }
    return system;
}

void CheckLibcVersion(LibcVersion needed, const SystemLibc& system, const std::string& loader,
                      const std::string& muslLoader) {
    const std::string head =
        "This notebook cannot be shown on this system: its viewer needs the "
        "GNU C library " +
        Text(needed) + " or newer";
    if (!system.present) {
        const std::string instead =
            PathExists(muslLoader) ? " (it has the musl C library instead)" : "";
        throw CannotRunHere(
            head + ", and this system has none" + instead + ": " + loader +
            " is missing. Open it on a Linux system with the GNU C library (Debian, "
            "Ubuntu, Fedora and most others have it).");
    }
    if (!system.version)
        return;
    const LibcVersion running = *system.version;
    const bool older =
        running.major != needed.major ? running.major < needed.major : running.minor < needed.minor;
    if (older) {
        throw CannotRunHere(head + ", and this system has " + Text(running) +
                            ". Open it on a newer Linux system.");
    }
}

}  // namespace kn
