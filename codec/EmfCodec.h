#pragma once

// EMF reading: libemf2svg turns the records into SVG, which QtSvg renders onto white.

#include <cstdint>
#include <span>
#include <string>

#include "codec/DecodedImage.h"

namespace kn {

// Opens libemf2svg now, before a process closes itself to new files. Never raises.
void LoadEmfConverter();

// The picture at the size its header states; the size is checked against the pixel cap before
// the picture is rendered.
TDecodeResult DecodeEmf(std::span<const uint8_t> bytes, const std::string& name);

}  // namespace kn
