#pragma once

// Thumbnails of image files, as the image store keeps them.

#include <cstdint>
#include <span>
#include <string>

#include "codec/ImageFormat.h"
#include "metadata/ImageParams.h"
#include "platform/bitmap/ImageBitmap.h"
#include "platform/bitmap/Resample.h"

namespace kn {

// The picture fitted into `box` x `box` pixels (aspect ratio kept, never enlarged) with the
// Lanczos3 filter. A JPEG is decoded at libjpeg's reduced scale, the smallest that stays at
// least twice the thumbnail's size, so a camera picture never needs all of its pixels decoded.
// The record is filled as by LoadImageFile; its Width and Height are those of the file.
TImageBitmap LoadThumbnailFile(const std::string& path, int box, TImageParams& params);
// The same from a file's bytes already in memory, of the given format; `name` names them in
// errors and becomes the record's FileName.
TImageBitmap LoadThumbnailBytes(std::span<const uint8_t> bytes, TImageFormat format,
                                const std::string& name, int box, TImageParams& params);

}  // namespace kn
