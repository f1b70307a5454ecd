/*
 * JPEG decoding and encoding entry points; each throws kn::Error naming the file instead of
 * returning a bitmap or bytes, so callers get a load or save failure.
 */
#include "platform/codec/JpegRoute.h"

#include "platform/base/Error.h"

namespace kn {

TImageBitmap DecodeJpegImage(std::span<const uint8_t> bytes, const std::string& name,
                             TImageParams& params) {
    throw Error("Cannot load \"" + name + "\": JPEG reading is not built yet");
}

std::vector<uint8_t> EncodeJpegImage(const TImageBitmap& bitmap, TImageParams& params,
                                     const std::string& name) {
    throw Error("Cannot save \"" + name + "\": JPEG writing is not built yet");
}

}  // namespace kn
