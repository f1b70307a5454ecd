#pragma once

// The memory model of decoding: the bytes each codec route holds while it decodes the pictures
// a request asks for, from what the file's headers declare.

#include <cstdint>

#include "codec/DecodedImage.h"
#include "codec/ImageFormat.h"
#include "platform/probe/DeclaredPictures.h"

namespace kn {

// Bytes the decode of `pictures` (as the probe of `format` lists them) holds at its peak for
// the request: the pixels at the decoder's working depth and their conversions into a bitmap,
// the buffers the coding needs (a progressive JPEG's coefficients), and the pictures it keeps
// (every frame, page or size when all are asked for). 0 when the headers told nothing.
uint64_t DecodeNeedBytes(const TDeclaredPictures& pictures, TImageFormat format,
                         const TDecodeRequest& request);

}  // namespace kn
