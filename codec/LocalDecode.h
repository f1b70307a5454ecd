#pragma once

// Decoding in this process, as the decode helper does it behind its limits (the programs
// themselves decode through the wall, WalledDecode): the codec of the file's format, the
// pictures a request asks for at its scale, fitted into its box and turned upright as it asks,
// and the preview's picture beside them. The fuzzers drive it directly.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codec/DecodedImage.h"
#include "codec/ImageFormat.h"
#include "codec/PictureRequest.h"

namespace kn {

struct TLocalPictures {
    std::vector<TDecodedImage> Images;
    // The preview's picture when the request asked for one and it could be made.
    std::optional<TDecodedImage> Preview;
    int32_t ImageCount = 1;  // pictures in the file
    int32_t LeftOut = 0;     // pictures past the request's MaxPictures
};

// Raises kn::Error naming `name` (TooLargeToOpen for a decode that ran out of memory, TookTooLong
// past maxSeconds, above 0).
TLocalPictures DecodeHere(std::span<const uint8_t> bytes, TImageFormat format,
                          const std::string& name, const TPictureRequest& request,
                          double maxSeconds = 0);

}  // namespace kn
