#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Paths.h"

namespace kn {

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

    std::shared_ptr<TCachedImageFile> Store(std::span<const uint8_t> bytes);
    // Takes the file at `path` (a staged file of this program, under the cache root too) into
    // the cache by renaming it, so nothing of it is copied; it is copied in pieces where the
    // rename cannot be done. Raises kn::Error; the file at `path` is then left where it was.
    std::shared_ptr<TCachedImageFile> Adopt(const std::string& path);

private:
    std::string NextPath();

    std::mutex mutex_;  // over the folder and the numbering
    std::optional<PrivateFolder> folder_;
    uint64_t next_ = 0;
};

}  // namespace kn
