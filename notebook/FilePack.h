#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Error.h"

namespace kn {

// The notebook container format. All integers are little-endian signed 32-bit numbers:
//   entry count
//   per entry: name length, name (Windows-1251, no folder part), uncompressed size,
//              one zlib stream of the contents (level 9, 32 KB window: header 0x78 0xDA)
// No compressed length is stored: an entry ends where its zlib stream ends.

// Writes a pack with one entry per path, in list order, each named by the path's last element.
// An empty list writes nothing. The pack is written through a temporary file beside it and
// renamed over it at the end, so a pack that fails leaves an existing file as it was. Raises
// kn::Error (naming the file) for a path that is not a readable regular file, a name that has
// no Windows-1251 form, a file of 2 GiB or more (before anything is written) and a file that
// changes its length while it is packed. The files are compressed on one pool of threads for the
// whole pack, every core busy however large or small they are, with memory bounded whatever
// the pack holds: each whole (by libdeflate) or in pieces (by zlib), as DeflatesWhole chooses;
// each entry is one zlib stream either way.
//
// prepare, when given, is called with a file's index on the calling thread just before that file
// is read, and may write it there: the threads compress the files before it meanwhile. A file
// written so is checked when its turn comes instead of before the pack is begun.
//
// beforeCommit, when given, is called with the pack's size once it is written whole, before it
// is renamed over packPath; raising there leaves an existing file as it was.
using PrepareFile = std::function<void(size_t index)>;
using BeforeCommit = std::function<void(uint64_t packBytes)>;
void PackFiles(const std::vector<std::string>& paths, const std::string& packPath,
               const PrepareFile& prepare = {}, const BeforeCommit& beforeCommit = {});

// What UnpackFiles does with one entry, decided from its name before any of its data is
// inflated.
struct EntryRule {
    // Written into the folder; otherwise inflated (to find where the next entry starts and that
    // the data is whole) and dropped.
    bool unpack = true;
    // A larger stored size refuses the pack before the entry's data is inflated.
    int64_t maxSize = INT32_MAX;
    // When above 0: a line (the bytes between two CR or LF) longer than this refuses the pack.
    int64_t maxLineLength = 0;
};

// Free bytes of the file system that holds a folder.
using FreeSpaceFunction = std::function<uint64_t(const std::string& folder)>;

// An entry whose data inflates past both of these is a bomb: real packs hold JPEG data and
// short texts, which deflate barely shrinks.
inline constexpr int64_t kBombFloorBytes = int64_t{64} << 20;
inline constexpr int64_t kBombRatio = 50;

struct UnpackOptions {
    // The rule for an entry by its name (UTF-8); unset: every entry is unpacked without limits.
    std::function<EntryRule(const std::string& name)> ruleFor;
    // statvfs(3) when unset. Tests make a disk look small with it.
    FreeSpaceFunction freeSpace;
    // An entry whose data inflates past both this and kBombRatio times its packed bytes is a
    // bomb. A caller that weighed the whole pack first may raise it.
    int64_t bombFloorBytes = kBombFloorBytes;
};

// Why UnpackFiles stopped. what() names the pack or the file and the problem; Problem() is the
// problem alone, for callers that name the pack in their own words.
class PackError : public Error {
public:
    enum class Kind {
        Damaged,  // the pack is not what the format allows, or breaks a rule
        Read,     // the pack cannot be opened or read
        Write,    // a file cannot be written into the folder
        NoSpace,  // an entry is larger than the free space left for the folder
    };
    PackError(Kind kind, const std::string& message, std::string problem)
        : Error(message), kind_(kind), problem_(std::move(problem)) {}
    Kind GetKind() const { return kind_; }
    const std::string& Problem() const { return problem_; }

private:
    Kind kind_;
    std::string problem_;
};

// Creates each entry of a pack as a file of its stored name inside folder, replacing a file (or
// a symbolic link, which is never followed) of that name. An entry of up to 32 MB is inflated
// whole into memory by libdeflate, a larger one streamed through zlib. A count of 0 or less unpacks
// nothing. Raises PackError naming the pack and the problem for a pack that cannot be read, an
// entry name that is not a bare file name, a name or size outside what the pack can hold, a stream
// that is damaged or does not decode to exactly its stored size, an entry that breaks its rule
// or is a bomb, and an entry larger than the free space of the folder's file system (checked
// before it is written); the file of that entry is then not created, and the entries before it
// stay in the folder.
void UnpackFiles(const std::string& packPath, const std::string& folder,
                 const UnpackOptions& options = {});

}  // namespace kn
