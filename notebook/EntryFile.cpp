/*
 * Writes one unpacked entry under a random hidden name in the folder open as folderFd, then gives
 * it its entry name by renaming it. The calls go in order: construct, Write any number of times,
 * then Commit once. The destructor removes the hidden file unless Commit has cleared tempName_.
 * Every failure becomes a PackError of kind Write, with the strerror text alone as its problem.
 */
#include "notebook/EntryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "notebook/FilePack.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

[[noreturn]] void ThrowWriteError(const std::string& what, const std::string& path, int err) {
    throw PackError(PackError::Kind::Write, SystemErrorText(what, path, err), std::strerror(err));
}

}  // namespace

EntryFile::EntryFile(int folderFd, std::string folder, std::string name)
    : folderFd_(folderFd), folder_(std::move(folder)), name_(std::move(name)) {
    // One generator per thread, seeded once, so entries built on several threads at once need no
    // lock to draw names.
    thread_local std::mt19937_64 random{std::random_device{}()};
    // Only EEXIST, meaning the hidden name is taken, leads to another of the at most 100 names;
    // any other error stops at once.
    for (int attempt = 0; attempt < 100 && !fd_.Valid(); ++attempt) {
        tempName_ = ".kn-unpack-" + std::to_string(random());
        fd_ = UniqueFd(openat(folderFd_, tempName_.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd_.Valid() && errno != EEXIST) {
            break;
        }
    }
    if (!fd_.Valid()) {
        const int err = errno;
        // The last name tried may belong to someone else's file, so it is forgotten before the
        // throw and the destructor cannot unlink it.
        tempName_.clear();
        ThrowWriteError("Cannot create", Path(), err);
    }
}

EntryFile::~EntryFile() {
    if (!tempName_.empty()) {
        fd_.Close();
        unlinkat(folderFd_, tempName_.c_str(), 0);
    }
}

void EntryFile::Write(const unsigned char* data, size_t size) {
    if (!WriteFully(fd_.Get(), data, size)) {
        ThrowWriteError("Cannot write", Path(), errno);
    }
}

void EntryFile::Commit() {
    // The close comes before the rename, so a write error reported only at close keeps the entry
    // from taking its name.
    if (fd_.Close() != 0) {
        ThrowWriteError("Cannot write", Path(), errno);
    }
    if (renameat(folderFd_, tempName_.c_str(), folderFd_, name_.c_str()) != 0) {
        ThrowWriteError("Cannot create", Path(), errno);
    }
    // An empty tempName_ tells the destructor the file is committed and must stay.
    tempName_.clear();
}

std::string EntryFile::Path() const {
    return JoinPath(folder_, name_);
}

}  // namespace kn
