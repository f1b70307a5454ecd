#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "codec/ImageFormat.h"
#include "codec/WalledDecode.h"
#include "metadata/ImageParams.h"

namespace kn {

// The parameter record of picture `index` of a file decoded behind the wall, as a load in this
// process filled it: metadata reset, then a JPEG's segments and metadata (read here by the
// metadata engine, which decodes no pixel), another format's codec facts from its decoder (and a
// TIFF's metadata, read here). Width and Height are the picture's own size; FileName is `name`.
void FillDecodedRecord(std::span<const uint8_t> bytes, TImageFormat format, const std::string& name,
                       const TWalledDecode& decoded, int32_t index, TImageParams& params);

// A JPEG's record from its headers, segments and metadata, read by the metadata engine in this
// process (it decodes no pixel): metadata reset first; Width and Height are the picture's,
// FileName is `name`.
void ReadJpegRecord(std::span<const uint8_t> bytes, const std::string& name, TImageParams& params);

// The eighths of its size a JPEG is decoded at by the scale `scaling` chooses (its JpegScale, and
// for the automatic scale its Width and Height) for the frame its headers declare; full size
// when they declare none.
int32_t JpegEighthsFor(std::span<const uint8_t> bytes, const TImageParams& scaling);

}  // namespace kn
