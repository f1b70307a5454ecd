#include "viewer/SelfRemoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "notebook/NotebookExeNames.h"
#include "notebook/StubFolders.h"
#include "platform/base/Error.h"
#include "platform/base/FolderLock.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

constexpr char kSelf[] = "/proc/self/exe";

bool IsTheStartedFile(const struct stat& st, const ProgramFile& program) {
    return S_ISREG(st.st_mode) && st.st_dev == program.device && st.st_ino == program.inode;
}

// The checks of Decide, raising kn::Error for the first that fails.
void CheckRemovable(const ProgramFile& program) {
    CheckStubFolder(FolderOf(program.path));
    struct stat st;
    if (lstat(program.path.c_str(), &st) != 0)
        ThrowSystemError("Cannot read", program.path, errno);
    if (!IsTheStartedFile(st, program))
        throw Error("\"" + program.path + "\" is no longer the program that was started");
}

}  // namespace

ProgramFile RunningProgramFile() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink(kSelf, buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
        ThrowSystemError("Cannot read", kSelf, n < 0 ? errno : ENAMETOOLONG);
    struct stat st;
    // stat follows the link to the file that is running, even when its name was taken away.
    if (stat(kSelf, &st) != 0)
        ThrowSystemError("Cannot read", kSelf, errno);
    return {std::string(buffer, static_cast<size_t>(n)), st.st_dev, st.st_ino};
}

SelfRemoval SelfRemoval::Decide(const ProgramFile& program, const char* stagingVariable) {
    SelfRemoval removal;
    removal.program_ = program;
    if (!stagingVariable || !*stagingVariable)
        return removal;
    try {
        CheckRemovable(program);
        removal.armed_ = true;
    } catch (const Error&) {
    }
    return removal;
}

SelfRemoval SelfRemoval::ForThisProcess() noexcept {
    try {
        return Decide(RunningProgramFile(), std::getenv(kStagingVariable));
    } catch (...) {
        return SelfRemoval();
    }
}

bool SelfRemoval::Perform() const noexcept {
    if (!armed_)
        return false;
    try {
        CheckRemovable(program_);
        // Work through open folders from here so that each name is looked up once, in the
        // folders that were checked, and no link is followed.
        const std::string folder = FolderOf(program_.path);
        UniqueFd root(open(FolderOf(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root.Valid())
            return false;
        const std::string folderName = FileNameOf(folder);
        UniqueFd own(openat(root.Get(), folderName.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!own.Valid())
            return false;
        struct stat st;
        if (fstat(own.Get(), &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 07777) != 0700)
            return false;
        const std::string fileName = FileNameOf(program_.path);
        if (fstatat(own.Get(), fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !IsTheStartedFile(st, program_)) {
            return false;
        }
        if (unlinkat(own.Get(), fileName.c_str(), 0) != 0)
            return false;
        // The folder's lock file goes with the program; a link of that name is not ours.
        if (fstatat(own.Get(), kFolderLockName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            unlinkat(own.Get(), kFolderLockName, 0);
        }
        // Fails, as it should, while anything else lies in the folder.
        unlinkat(root.Get(), folderName.c_str(), AT_REMOVEDIR);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace kn
