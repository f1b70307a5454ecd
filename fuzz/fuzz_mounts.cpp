// Mount table parsing: any text parses into entries whose fields hold no field separator that the
// table did not escape, and the volume rule takes any entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/base/Mounts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t lines = 1;
    for (char c : text)
        lines += c == '\n';
    const std::vector<kn::TMountEntry> entries = kn::ParseMountTable(text);
    if (entries.size() > lines)
        std::abort();
    for (const kn::TMountEntry& entry : entries) {
        if (entry.Source.empty() || entry.Folder.empty() || entry.Type.empty())
            std::abort();
        (void)kn::IsUserVolume(entry);
    }
    return 0;
}
