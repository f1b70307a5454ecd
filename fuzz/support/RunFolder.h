#pragma once

// Helpers the file-based fuzz targets share: one scratch folder per run, removed at exit, and
// writing an input to a file. A failure of the harness itself aborts, so it is never mistaken for
// a finding about the code under test.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/base/FileTree.h"

namespace kn::fuzz {

// "/tmp/<prefix>-XXXXXX", made on the first call and removed when the run ends.
inline const std::string& RunFolder(const char* prefix) {
    static std::string folder;
    if (folder.empty()) {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        std::atexit([] { kn::RemoveTree(folder); });
    }
    return folder;
}

inline void WriteInputFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file)
        std::abort();
}

}  // namespace kn::fuzz
