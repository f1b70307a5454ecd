// What the stub's check of the viewer's runtime costs at every start: each file of the unpacked
// runtime (about 96 MB) read and its content hash compared with the manifest's. Measured on the
// runtime this build packs, unpacked once into the build folder: with the files in the page cache,
// as at every start after the first (goal: under 0.1 s, else the content would be checked only
// when the viewer fails to start), and with their pages dropped first, as after a reboot; beside
// each, reading the same files without hashing them, the floor of any check of their content, and
// the check of the sizes alone, which is what the check was before.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/Figures.h"
#include "notebook/NotebookExeNames.h"
#include "platform/base/FileIo.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"
#include "stub/RuntimePackFormat.h"
#include "stub/RuntimeUnpack.h"

namespace {

// The runtime's files, as its manifest lists them.
std::vector<std::string> RuntimeFiles(const std::string& folder) {
    std::ifstream manifest(kn::JoinPath(folder, kn::kRuntimeManifestName));
    std::vector<std::string> files;
    for (std::string hash, size, name; manifest >> hash >> size >> name;)
        files.push_back(kn::JoinPath(folder, name));
    return files;
}

// Reads every file whole, as the check does, without hashing.
void ReadAll(const std::vector<std::string>& files) {
    std::vector<char> buffer(1 << 20);
    for (const std::string& file : files) {
        kn::UniqueFd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
        for (uint64_t at = 0;;) {
            const ssize_t n = kn::ReadFullyAt(fd.Get(), buffer.data(), buffer.size(), at);
            if (n <= 0)
                break;
            at += static_cast<uint64_t>(n);
        }
    }
}

// Drops the files' pages from the page cache, as after a reboot.
void DropPages(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        kn::UniqueFd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
        posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_DONTNEED);
    }
}

}  // namespace

int main() {
    const std::string pack = kn::JoinPath(kn::FolderOf(KN_STUB_PROGRAM), kn::kRuntimePackName);
    const std::string folder = kn::JoinPath(kn::FolderOf(KN_STUB_PROGRAM), "runtime-check-bench");
    kn::RemoveTree(folder);
    mkdir(folder.c_str(), 0700);
    {
        kn::UniqueFd fd(open(pack.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st;
        fstat(fd.Get(), &st);
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        const kn::RuntimePackHeader header = kn::ReadRuntimeHeader(fd.Get(), 0, size, pack);
        kn::UnpackRuntime(fd.Get(), 0, size, header, pack, folder);
        std::printf("runtime: %zu files, %.1f MB unpacked\n", RuntimeFiles(folder).size(),
                    static_cast<double>(header.unpackedSize) / 1e6);
    }
    const std::vector<std::string> files = RuntimeFiles(folder);
    const auto check = [&](kn::RuntimeCheck depth) {
        if (!kn::IsWholeRuntime(folder, depth))
            std::abort();
    };

    const kn::bench::Rounds warm = kn::bench::TakeTurns({
        {[&] { check(kn::RuntimeCheck::Content); }},
        {[&] { ReadAll(files); }},
        {[&] { check(kn::RuntimeCheck::Sizes); }},
    });
    kn::bench::ReportRatio({"content check, files in the page cache", "reading them alone", 1.5,
                            kn::bench::Against::Ourselves},
                           warm);
    kn::bench::ReportLimit("content check at every start (page cache)", warm.Median(0), 0.1, "s",
                           "sizes alone", warm.Median(2));

    const kn::bench::Rounds cold = kn::bench::TakeTurns({
        {[&] { check(kn::RuntimeCheck::Content); }, [&] { DropPages(files); }},
        {[&] { ReadAll(files); }, [&] { DropPages(files); }},
    });
    kn::bench::ReportRatio({"content check, pages dropped first", "reading them alone", 1.2,
                            kn::bench::Against::Ourselves},
                           cold);
    kn::bench::ReportLimit("content check after a reboot (pages dropped)", cold.Median(0), 1, "s");
    kn::RemoveTree(folder);
    return 0;
}
