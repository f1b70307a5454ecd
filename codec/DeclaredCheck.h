#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "codec/DecodedImage.h"
#include "codec/ImageFormat.h"

namespace kn {

// Refuses a file from what its headers declare, before any decoder allocates a pixel: a picture
// beyond the pixel cap, pictures that together pass what the request may load (every picture
// of a multi-picture file is summed first), and pictures that the file's bytes cannot hold
// with the coding its headers name, or a decode that would need more memory than the decode
// budget allows. Raises kn::Error naming `name`. Returns what the decode will need: the bytes it
// holds, for its DecodeAdmission, and the pixels it decodes, for its time limit. Formats whose
// sizes are a drawing's frame (WMF, EMF) are checked by their decoders, and need nothing.
struct TDecodeNeed {
    uint64_t Bytes = 0;
    uint64_t Pixels = 0;
};
TDecodeNeed CheckDeclaredPictures(std::span<const uint8_t> bytes, TImageFormat format,
                                  const std::string& name, const TDecodeRequest& request);

}  // namespace kn
