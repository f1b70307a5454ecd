#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "notebook/FilePack.h"
#include "notebook/PackLayout.h"
#include "notebook/PackWriter.h"
#include "notebook/PooledDeflater.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"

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
            CheckPackEntryFile(path, st);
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

}  // namespace

void PackFilesInto(const std::vector<std::string>& paths, AtomicFile& pack,
                   const PrepareFile& prepare) {
    if (paths.empty()) {
        return;
    }
    const std::vector<Source> sources = CheckSources(paths, !prepare);

    // One pool for the whole pack: the pieces of every file are queued back to back. The pack is
    // written on a thread of its own, so that the next files are read meanwhile; the file is
    // touched by that thread alone until Finish has returned or the writer is gone.
    PackWriter writer([&pack](const unsigned char* data, size_t n) { pack.Write(data, n); },
                      sources.size(), LargeEntries(sources), PooledDeflater::Writer::OwnThread);
    try {
        for (size_t i = 0; i < sources.size(); ++i) {
            if (prepare) {
                prepare(i);
            }
            writer.AddFile(sources[i].path, sources[i].storedName);
        }
        writer.Finish();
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
    pack.WriteBackEarly();
    PackFilesInto(paths, pack, prepare);
    if (beforeCommit) {
        beforeCommit(pack.Size());
    }
    pack.Commit();
}

}  // namespace kn
