#pragma once

#include <string>
#include <vector>

#include "platform/bitmap/ImageBitmap.h"

namespace kn::test {

// The real ImageMagick converter (a bare "convert" on PATH may be another program).
inline constexpr const char* kConvert = "/usr/bin/convert-im6.q16";

// Runs a program; fails the calling test when it does not exit with 0.
void RunProgram(const char* program, const std::vector<std::string>& args);

// Runs the converter with the arguments; fails the calling test when it does not exit with 0.
void Convert(const std::vector<std::string>& args);

// The colours of the picture every fixture starts from: a 12 x 8 picture in kBase with a
// 4 x 4 square of kSquare in its top-left corner.
inline constexpr TRgba kBase{0x30, 0x60, 0xC0, 255};
inline constexpr TRgba kSquare{0xF0, 0xA0, 0x20, 255};
// The converter arguments that draw it (to be followed by options and the output file).
std::vector<std::string> BasePicture();

// Metafiles made with libuemf (in a helper program): `width` x `height` logical units, white, with
// the left half filled red (255, 0, 0).
void MakeEmf(const std::string& path, int width, int height);
void MakeWmf(const std::string& path, int width, int height);

// True when every channel differs by at most `tolerance`.
bool Near(TRgba a, TRgba b, int tolerance);

}  // namespace kn::test
