// Unpacks arbitrary bytes as a notebook pack into a fresh folder. A refusal is fine; a crash, a
// file outside the folder, or anything but regular files inside it is a fault.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz/support/RunFolder.h"
#include "notebook/FilePack.h"
#include "platform/base/Error.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"

namespace {

// Calls check(name, stat) for each entry of a folder.
template <typename Check>
void ForEachEntry(const std::string& folder, Check check) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        std::abort();
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (lstat(kn::JoinPath(folder, name).c_str(), &st) != 0)
            std::abort();
        check(name, st);
    }
    closedir(dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = kn::fuzz::RunFolder("kn-fuzz-unpack");
    const std::string pack = kn::JoinPath(root, "p.kvb");
    const std::string out = kn::JoinPath(root, "out");
    kn::fuzz::WriteInputFile(pack, data, size);
    if (mkdir(out.c_str(), 0700) != 0)
        std::abort();

    try {
        kn::UnpackFiles(pack, out);
    } catch (const kn::Error&) {
    }

    ForEachEntry(root, [](const std::string& name, const struct stat&) {
        if (name != "p.kvb" && name != "out")
            std::abort();  // written outside the folder
    });
    // The reader's temporary files must be gone, unless the pack itself names one so.
    const bool namesTemp = memmem(data, size, ".kn-unpack-", 11) != nullptr;
    ForEachEntry(out, [namesTemp](const std::string& name, const struct stat& st) {
        if (!S_ISREG(st.st_mode))
            std::abort();
        if (!namesTemp && name.rfind(".kn-unpack-", 0) == 0)
            std::abort();
    });
    kn::RemoveTree(out);
    return 0;
}
