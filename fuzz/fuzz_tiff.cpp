// TIFF reading: any bytes decode into a parameter record without reading past them, in
// params-only mode and in the EXIF thumbnail's mode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "metadata/TiffDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kn::TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    for (int pass = 0; pass < 2; ++pass) {
        kn::TImageParams params;
        params.SetLoadIndex(pass);
        kn::TProgressRecord progress;
        int count = 0;
        stream.Seek(0);
        kn::DecodeTiffStream(nullptr, stream, count, params, progress,
                             {.ParamsOnly = pass == 0,
                              .BaseAtPosition = true,
                              .ThumbnailMode = pass == 1,
                              .NoAlpha = true});
    }
    return 0;
}
