#include "tests/notebook/PackBytes.h"

#include <dirent.h>
#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace kn::test {

std::string ZlibCompress(std::string_view data) {
    uLongf size = compressBound(data.size());
    std::vector<Bytef> out(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(), 9) !=
        Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    return std::string(reinterpret_cast<const char*>(out.data()), size);
}

PackBytes& PackBytes::Int32(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes_ += static_cast<char>((u >> shift) & 0xFF);
    }
    return *this;
}

PackBytes& PackBytes::Raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
}

PackBytes& PackBytes::Entry(std::string_view storedName, std::string_view contents) {
    Int32(static_cast<int32_t>(storedName.size()));
    Raw(storedName);
    Int32(static_cast<int32_t>(contents.size()));
    return Raw(ZlibCompress(contents));
}

std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return names;
    }
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    closedir(dir);
    return names;
}

}  // namespace kn::test
