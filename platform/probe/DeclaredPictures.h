#pragma once

// The sizes an image file's headers declare, read before any decoder allocates a pixel, and the
// fewest bytes in which the file's coding can hold such pictures. A header that claims far more
// pixels than the file's bytes can hold comes from a damaged or hostile file: a decoder would
// allocate the whole picture and fill it from nothing.
//
// Each probe reads only the headers of its format, every read checked against the end of the
// bytes. It lists what it could read; a header it cannot make sense of lists nothing, and the
// decoder then judges the file itself.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kn {

struct TDeclaredPicture {
    uint64_t Width = 0;
    uint64_t Height = 0;
    // The fewest bytes of the file that this picture's data can take with the coding its header
    // names (the best any encoder of that coding achieves); 0 where the coding sets no floor.
    uint64_t MinBytes = 0;
    // What each pixel holds as the header states it: its samples and their bits (0: not stated).
    uint32_t Samples = 0;
    uint32_t BitsPerSample = 0;
    // Bytes a decoder of the coding holds beside the pixels, whatever scale it decodes at: every
    // coefficient of a progressive JPEG (all its scans refine them), for instance. 0 for most.
    uint64_t CodingBytes = 0;
    // What the header itself shows to be wrong with the file, in the user's words ("its
    // compression 12345 is none we know"); empty when nothing is.
    std::string Damage;
};

// The pictures of a file in the order a decoder delivers them (the pages of a TIFF, the sizes of
// an icon, the frames of a GIF, each on the GIF's canvas), at most kMaxListedPictures of them.
using TDeclaredPictures = std::vector<TDeclaredPicture>;
inline constexpr size_t kMaxListedPictures = 65536;

TDeclaredPictures ProbeBmp(std::span<const uint8_t> bytes);
TDeclaredPictures ProbePng(std::span<const uint8_t> bytes);
TDeclaredPictures ProbeGif(std::span<const uint8_t> bytes);
TDeclaredPictures ProbeIco(std::span<const uint8_t> bytes);
TDeclaredPictures ProbeTiff(std::span<const uint8_t> bytes);
TDeclaredPictures ProbePsd(std::span<const uint8_t> bytes);
TDeclaredPictures ProbeTga(std::span<const uint8_t> bytes);
TDeclaredPictures ProbePcx(std::span<const uint8_t> bytes);
TDeclaredPictures ProbeJpeg(std::span<const uint8_t> bytes);
// JPEG 2000 (a JP2 file or a bare code stream): its coding can describe a flat picture of any
// size in a few bytes, but each tile needs its own header and each packet of a tile (one per
// component, resolution level and quality layer) a byte at least.
TDeclaredPictures ProbeJpeg2000(std::span<const uint8_t> bytes);

// Why the pictures cannot come from a file of fileBytes bytes, in the user's words ("it claims
// 14000 x 14000 pixels, more than its 154 bytes can hold", or the Damage a header shows), or
// nothing when they can.
std::optional<std::string> DeclaredBytesProblem(const TDeclaredPictures& pictures,
                                                uint64_t fileBytes);

// Multiplication that stops at the largest value instead of wrapping.
uint64_t SaturatingMul(uint64_t a, uint64_t b);

}  // namespace kn
