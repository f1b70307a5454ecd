#pragma once

#include <sys/types.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"

namespace kn {

// Raised when the cache's disk has no room left for a copy. what() says so and names the cache
// folder: 'there is no room left in the cache folder "<cache root>"'.
class CacheFull : public Error {
public:
    using Error::Error;
};

// One encoded image kept in the cache; its file goes when the last holder lets it go.
class TCachedImageFile {
public:
    explicit TCachedImageFile(std::string path) : path_(std::move(path)) {}
    ~TCachedImageFile();
    TCachedImageFile(const TCachedImageFile&) = delete;
    TCachedImageFile& operator=(const TCachedImageFile&) = delete;

    const std::string& Path() const { return path_; }
    // The bytes as they were stored. Raises kn::Error naming the file when they cannot be read.
    std::vector<uint8_t> Read() const;
    // The first `length` bytes (fewer when the file is shorter). Raises kn::Error.
    std::vector<uint8_t> ReadPrefix(uint64_t length) const;

private:
    std::string path_;
};

// The program's private copies of the encoded images it holds: one file per image file added,
// in a private folder under the cache root made at the first copy and removed with the cache.
// The copies keep a notebook of hundreds of camera pictures out of memory, and they stay as
// they were when the file they came from changes or goes away. Store and Adopt may be called
// from several threads at once (the loads of a command run on a pool).
class TEncodedImageCache {
public:
    TEncodedImageCache() = default;
    TEncodedImageCache(const TEncodedImageCache&) = delete;
    TEncodedImageCache& operator=(const TEncodedImageCache&) = delete;

    // Writes a copy of the bytes. Raises CacheFull, leaving no file behind, when the cache's disk
    // has fewer bytes free than the copy needs or fills up while it is written; kn::Error for any
    // other failure.
    std::shared_ptr<TCachedImageFile> Store(std::span<const uint8_t> bytes);
    // The same copy of `bytes`, which were read from the start of the open file `source`: the
    // kernel copies them from that file (copy_file_range(2), which shares the blocks where the
    // file system can), and whatever it cannot copy is written from `bytes`. The copy holds
    // exactly bytes.size() bytes. Raises as Store does.
    std::shared_ptr<TCachedImageFile> Store(std::span<const uint8_t> bytes, int source);
    // Takes the file at `path` (a staged file of this program, under the cache root too) into
    // the cache by renaming it, so nothing of it is copied; it is copied in pieces where the
    // rename cannot be done. Raises kn::Error; the file at `path` is then left where it was.
    std::shared_ptr<TCachedImageFile> Adopt(const std::string& path);

    // How the free bytes of the cache's disk are found: statvfs(3) unless set (tests make the
    // disk look full with it).
    void SetFreeSpace(std::function<uint64_t(const std::string& folder)> freeSpace) {
        freeSpace_ = std::move(freeSpace);
    }

    // The kernel's copy between two files, with copy_file_range(2)'s arguments and result, unless
    // set (tests make it fail or stop short to see the bytes written from memory instead).
    using TCopyRange = std::function<ssize_t(int in, off_t* inOffset, int out, size_t length)>;
    void SetCopyRange(TCopyRange copyRange) { copyRange_ = std::move(copyRange); }

private:
    std::string NextPath();
    // Creates the copy's file after checking the disk has room for `size` bytes.
    std::pair<std::string, UniqueFd> CreateCopy(uint64_t size);
    // Writes bytes[done..] into `fd` from memory and closes it; raises on failure.
    void WriteRest(const std::string& path, UniqueFd fd, std::span<const uint8_t> bytes,
                   size_t done);
    [[noreturn]] void ThrowWriteError(const std::string& path, int error) const;

    std::function<uint64_t(const std::string& folder)> freeSpace_;
    TCopyRange copyRange_;

    std::mutex mutex_;  // over the folder and the numbering
    std::optional<PrivateFolder> folder_;
    uint64_t next_ = 0;
};

}  // namespace kn
