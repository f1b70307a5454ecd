// Unpacks arbitrary bytes as the entry stream of a viewer's runtime pack into a fresh folder, the
// way the stub of a notebook executable does. The first byte chooses whether the rest is
// compressed here first (so that the entries themselves are explored; each entry's content hash
// is then put in as the packer puts it, so that the stream goes on past the first file) or taken
// as the compressed stream as it is; the next two give the size the pack's head announces (in
// KiB). A refusal is
// fine; a crash, a file outside the folder, a link, more bytes than the head announces, or a
// runtime that unpacked without error but is not whole is a fault.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/RunFolder.h"
#include "platform/base/Error.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"
#include "stub/ContentHash.h"
#include "stub/RuntimePackFormat.h"
#include "stub/RuntimeUnpack.h"

namespace {

// The bytes of every regular file under folder; aborts on anything but files and folders.
uint64_t TreeBytes(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        std::abort();
    uint64_t total = 0;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = kn::JoinPath(folder, name);
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            std::abort();
        if (S_ISDIR(st.st_mode))
            total += TreeBytes(path);
        else if (S_ISREG(st.st_mode))
            total += name == kn::kRuntimeManifestName ? 0 : static_cast<uint64_t>(st.st_size);
        else
            std::abort();
    }
    closedir(dir);
    return total;
}

void PutLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

uint64_t Le(const char* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
}

// Entries written without their hashes (name length, name, mode, size, bytes), with the hash of
// each file's bytes put in after its size; what does not parse is kept as it is.
std::string WithHashes(const char* body, size_t size) {
    std::string out;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t nameLength = Le(body + at, 2);
        const size_t head = 2 + nameLength + 2 + 8;
        if (nameLength == 0 || size - at < head)
            break;
        const uint64_t fileSize = Le(body + at + 2 + nameLength + 2, 8);
        if (fileSize > size - at - head)
            break;
        out.append(body + at, head);
        kn::ContentHasher hash;
        hash.Add(body + at + head, fileSize);
        out += hash.Bytes();
        out.append(body + at + head, fileSize);
        at += head + fileSize;
    }
    out.append(body + at, size - at);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const bool compressHere = (data[0] & 1) == 0;
    const uint64_t announced = (static_cast<uint64_t>(data[1]) | (data[2] << 8)) % 4096 * 1024;
    const char* body = reinterpret_cast<const char*>(data + 3);
    const size_t bodySize = size - 3;

    std::string pack(kn::kRuntimeMagic, sizeof kn::kRuntimeMagic);
    PutLe(pack, 2, 4);
    PutLe(pack, 36, 4);
    pack += std::string(kn::kRuntimeIdLength, 'a');
    PutLe(pack, announced, 8);
    if (compressHere) {
        const std::string entries = WithHashes(body, bodySize);
        std::string packed(ZSTD_compressBound(entries.size()), '\0');
        const size_t n =
            ZSTD_compress(packed.data(), packed.size(), entries.data(), entries.size(), 1);
        if (ZSTD_isError(n))
            std::abort();
        pack.append(packed.data(), n);
    } else {
        pack.append(body, bodySize);
    }

    const std::string& root = kn::fuzz::RunFolder("kn-fuzz-runtime");
    const std::string file = kn::JoinPath(root, "notebook.exe");
    const std::string out = kn::JoinPath(root, "out");
    kn::fuzz::WriteInputFile(file, reinterpret_cast<const uint8_t*>(pack.data()), pack.size());
    if (mkdir(out.c_str(), 0700) != 0)
        std::abort();
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    bool unpacked = false;
    try {
        const kn::RuntimePackHeader header = kn::ReadRuntimeHeader(fd, 0, pack.size(), file);
        kn::UnpackRuntime(fd, 0, pack.size(), header, file, out);
        unpacked = true;
    } catch (const kn::Error&) {
    }
    close(fd);

    DIR* dir = opendir(root.c_str());
    if (!dir)
        std::abort();
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != ".." && name != "notebook.exe" && name != "out")
            std::abort();  // written outside the folder
    }
    closedir(dir);
    const uint64_t written = TreeBytes(out);
    if (written > announced)
        std::abort();
    if (unpacked && (written != announced || !kn::IsWholeRuntime(out, kn::RuntimeCheck::Content)))
        std::abort();
    kn::RemoveTree(out);
    return 0;
}
