#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "notebook/FilePack.h"
#include "notebook/PackLayout.h"
#include "notebook/PooledDeflater.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

struct Source {
    std::string path;
    std::string storedName;  // Windows-1251
    int64_t size = -1;       // -1: not known before the file's turn
};

[[noreturn]] void Refuse(const std::string& path, const std::string& problem) {
    throw Error("Cannot pack \"" + path + "\": " + problem);
}

// What a pack entry can describe: a regular file below 2 GiB.
void CheckKind(const std::string& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
        Refuse(path, "it is a folder");
    }
    if (!S_ISREG(st.st_mode)) {
        Refuse(path, "it is not a regular file");
    }
    if (st.st_size > pack::kMaxLength) {
        Refuse(path, "it is 2 GiB or larger, more than a notebook entry can hold");
    }
}

// Every path is checked before the pack is begun, so that a file the format cannot hold never
// costs the compression of the files before it. Files not written yet (made ready as their turn
// comes) have their names checked here and the rest when they are opened.
std::vector<Source> CheckSources(const std::vector<std::string>& paths, bool written) {
    if (paths.size() > static_cast<size_t>(INT32_MAX)) {
        throw Error("Cannot pack " + std::to_string(paths.size()) + " files: too many");
    }
    std::vector<Source> sources;
    sources.reserve(paths.size());
    for (const std::string& path : paths) {
        int64_t size = -1;
        if (written) {
            struct stat st;
            if (stat(path.c_str(), &st) != 0) {
                ThrowSystemError("Cannot open", path, errno);
            }
            CheckKind(path, st);
            size = st.st_size;
        }
        const std::string name = FileNameOf(path);
        const auto stored = Utf8ToCp1251(name);
        if (!stored || !IsBareFileName(*stored)) {
            Refuse(path,
                   "its name \"" + name + "\" cannot be written in the Windows-1251 code page");
        }
        if (stored->size() > static_cast<size_t>(pack::kMaxNameLength)) {
            Refuse(path, "its name is longer than 255 characters");
        }
        sources.push_back({path, *stored, size});
    }
    return sources;
}

void WriteInt32(AtomicFile& pack, int32_t value) {
    unsigned char field[pack::kFieldSize];
    pack::PutInt32(field, value);
    pack.Write(field, sizeof field);
}

void AddInt32(std::string& out, int32_t value) {
    unsigned char field[pack::kFieldSize];
    pack::PutInt32(field, value);
    out.append(reinterpret_cast<const char*>(field), sizeof field);
}

// Reads exactly size bytes; a file that ends before them is refused.
void ReadExactly(int fd, const std::string& path, unsigned char* data, size_t size) {
    const ssize_t n = ReadFully(fd, data, size);
    if (n < 0) {
        ThrowSystemError("Cannot read", path, errno);
    }
    if (static_cast<size_t>(n) < size) {
        Refuse(path, "the file became shorter while it was being packed");
    }
}

// The entries that may be larger than a piece: those the deflater may be given whole, one to
// each of its workers.
size_t LargeEntries(const std::vector<Source>& sources) {
    size_t count = 0;
    for (const Source& source : sources) {
        if (source.size < 0 || source.size > static_cast<int64_t>(kDeflatePieceSize)) {
            ++count;
        }
    }
    return count;
}

// Hands the entry's fields and contents to the deflater, which writes them in order: whole or
// in pieces, as DeflatesWhole chooses.
void AppendEntry(PooledDeflater& deflater, const Source& source, size_t largeEntries) {
    const std::string& path = source.path;
    // O_NONBLOCK: a FIFO swapped in after the check must not hang the open.
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) {
        ThrowSystemError("Cannot open", path, errno);
    }
    struct stat st;
    if (fstat(fd.Get(), &st) != 0) {
        ThrowSystemError("Cannot read", path, errno);
    }
    CheckKind(path, st);
    const auto size = static_cast<int32_t>(st.st_size);

    std::string head;
    AddInt32(head, static_cast<int32_t>(source.storedName.size()));
    head += source.storedName;
    AddInt32(head, size);
    deflater.BeginStream(std::move(head));

    // Exactly the recorded size is compressed: a file that changes meanwhile is refused rather
    // than packed with a size that does not match its stream.
    const int64_t pieceSize = DeflatesWhole(size, largeEntries, deflater.Threads())
                                  ? size
                                  : static_cast<int64_t>(kDeflatePieceSize);
    int64_t left = size;
    do {
        std::vector<unsigned char> piece = deflater.TakeBuffer();
        piece.resize(static_cast<size_t>(std::min(left, pieceSize)));
        ReadExactly(fd.Get(), path, piece.data(), piece.size());
        left -= static_cast<int64_t>(piece.size());
        deflater.Add(std::move(piece), left == 0);
    } while (left > 0);

    unsigned char extra;
    const ssize_t n = ReadSome(fd.Get(), &extra, 1);
    if (n < 0) {
        ThrowSystemError("Cannot read", path, errno);
    }
    if (n > 0) {
        Refuse(path, "the file grew while it was being packed");
    }
}

}  // namespace

void PackFilesInto(const std::vector<std::string>& paths, AtomicFile& pack,
                   const PrepareFile& prepare) {
    if (paths.empty()) {
        return;
    }
    const std::vector<Source> sources = CheckSources(paths, !prepare);

    WriteInt32(pack, static_cast<int32_t>(sources.size()));
    // One pool for the whole pack: the pieces of every file are queued back to back.
    PooledDeflater deflater([&pack](const unsigned char* data, size_t n) { pack.Write(data, n); });
    const size_t largeEntries = LargeEntries(sources);
    try {
        for (size_t i = 0; i < sources.size(); ++i) {
            if (prepare) {
                prepare(i);
            }
            AppendEntry(deflater, sources[i], largeEntries);
        }
        deflater.Finish();
    } catch (const PooledDeflater::Failure& e) {
        Refuse(sources.at(e.Stream()).path, e.what());
    }
}

void PackFiles(const std::vector<std::string>& paths, const std::string& packPath,
               const PrepareFile& prepare, const BeforeCommit& beforeCommit) {
    if (paths.empty()) {
        return;
    }
    if (!prepare) {
        // A file the format cannot hold is refused before the target's temporary file is made.
        CheckSources(paths, true);
    }
    AtomicFile pack(packPath);
    PackFilesInto(paths, pack, prepare);
    if (beforeCommit) {
        beforeCommit(pack.Size());
    }
    pack.Commit();
}

}  // namespace kn
