#pragma once

// BMP, PNG, GIF, icon and TIFF pixels through Qt's image readers and writers.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/DecodedImage.h"
#include "codec/ImageFormat.h"
#include "metadata/ImageParams.h"

namespace kn {

// Decodes with the reader of `format` (never by sniffing the content). `name` names the file in
// errors. Each picture's declared size is checked against the pixel cap before it is decoded.
TDecodeResult DecodeWithQt(std::span<const uint8_t> bytes, TImageFormat format,
                           const std::string& name, const TDecodeRequest& request);

// Qt's own limit on the memory one picture may take while it is read: at most `bytes`.
void SetQtDecodeLimit(uint64_t bytes);

// Encodes BMP, PNG (with the record's PngCompression) or icon. An icon larger than 256 pixels,
// the most the format can state, is scaled down to fit.
std::vector<uint8_t> EncodeWithQt(const TImageBitmap& bitmap, TImageFormat format,
                                  const TImageParams& params, const std::string& name);

}  // namespace kn
