// EXIF replacement over any bytes: never reads past the input, and a successful replacement is
// stable: replacing again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "metadata/JpegExifReplace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kn::TImageParams* params = [] {
        auto* p = new kn::TImageParams;
        p->HasExif = true;
        p->Make = "Fuzz";
        p->SetOrientation(6);
        p->SetXResolution(72);
        p->SetYResolution(72);
        return p;
    }();
    std::vector<uint8_t> first;
    if (!kn::ReplaceJpegStreamExif(std::span<const uint8_t>(data, size), first, *params)) {
        return 0;
    }
    std::vector<uint8_t> second;
    if (!kn::ReplaceJpegStreamExif(first, second, *params) || second != first) {
        std::abort();
    }
    return 0;
}
