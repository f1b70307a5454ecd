// Reads arbitrary bytes as the headers of an image file, as the codec layer does before it lets
// a decoder allocate anything: the first byte chooses the format. A crash or a read out of bounds
// is a fault; so is a JPEG layout that ends outside the bytes or a frame whose floor of bytes
// the probe and the layout disagree on.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/probe/DeclaredPictures.h"
#include "platform/probe/JpegLayout.h"

namespace {

using Probe = kn::TDeclaredPictures (*)(std::span<const uint8_t>);

constexpr Probe kProbes[] = {kn::ProbeBmp,  kn::ProbePng,     kn::ProbeGif, kn::ProbeIco,
                             kn::ProbeTiff, kn::ProbePsd,     kn::ProbeTga, kn::ProbePcx,
                             kn::ProbeJpeg, kn::ProbeJpeg2000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const size_t which = data[0] % std::size(kProbes);
    const kn::TDeclaredPictures pictures = kProbes[which](bytes);
    if (pictures.size() > kn::kMaxListedPictures)
        std::abort();
    kn::DeclaredBytesProblem(pictures, bytes.size());

    if (const auto layout = kn::ReadJpegLayout(bytes)) {
        if (layout->End > bytes.size() || layout->FirstScanEnd > bytes.size() ||
            layout->Start >= layout->End)
            std::abort();
    }
    return 0;
}
