#pragma once

// PSD (the composite), PCX, TGA, JPEG 2000 and WMF reading and GIF, TGA and PCX writing through
// Magick++. The rest of the code never sees Magick++ types or exceptions.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/DecodedImage.h"
#include "codec/ImageFormat.h"
#include "metadata/ImageParams.h"

namespace kn {

// Decodes with the coder of `format`, never by sniffing. A PSD gives its composite picture only.
// The declared size is checked against the pixel cap before any pixel is decoded.
TDecodeResult DecodeWithMagick(std::span<const uint8_t> bytes, TImageFormat format,
                               const std::string& name, const TDecodeRequest& request);

// GIF (the record's transparency, transparent colour and interlace), TGA (its compression flag)
// or PCX.
std::vector<uint8_t> EncodeWithMagick(const TImageBitmap& bitmap, TImageFormat format,
                                      const TImageParams& params, const std::string& name);

// ImageMagick's own limits for decoding in this process: its pixel cache in at most
// `memoryBytes` of memory and never on disk, one thread, and `lifetimeSeconds` for the process.
void SetMagickDecodeLimits(uint64_t memoryBytes, double lifetimeSeconds);

// Loads the readers of the formats ImageMagick decodes for us (PSD, PCX, TGA, JPEG 2000, WMF)
// now, before a process closes itself to new files. Never raises.
void LoadMagickReaders();

// Loads the GIF, TGA and PCX writers now: ImageMagick finds its format modules through the
// environment when a format is first used, and a program that changes its environment later
// loads them first. Never raises; a writer that cannot be loaded fails when it is used.
void LoadMagickWriters();

}  // namespace kn
