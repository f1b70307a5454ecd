#pragma once

// Putting a record's EXIF into an existing JPEG file without decoding it: the file is copied
// segment by segment, every EXIF APP1 segment is dropped, and one new EXIF APP1 built from the
// record is written right after the first APP0 or APP1 segment. Everything else, the
// entropy-coded data and whatever follows the end of image included, is copied byte for byte.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "metadata/ImageParams.h"

namespace kn {

// Copies `input` into `output` with the EXIF replaced. True when the copy reached the write
// point (an APP0 or APP1 segment) and met neither a bad marker (FF followed by 02 to BF) nor a
// segment that runs past the end of the data; `output` holds what was written either way. Fill
// bytes (FF FF ...) before a marker are copied as they stand. Raises kn::Error when the record's
// EXIF block does not fit in a segment even without its thumbnail.
bool ReplaceJpegStreamExif(std::span<const uint8_t> input, std::vector<uint8_t>& output,
                           TImageParams& params);

// The same on a file, which is replaced (through a temporary file beside it) only when the copy
// succeeded; otherwise it stays byte for byte as it was. Raises kn::Error, naming the file, when
// it cannot be read or written.
bool ReplaceJpegFileExif(const std::string& path, TImageParams& params);

}  // namespace kn
