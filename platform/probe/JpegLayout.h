#pragma once

// Where the JPEG data of a file lies, found by walking its segments and scans without decoding
// anything: the frame header's picture and the end of the data. Files often carry bytes after
// the JPEG's end (camera trailers, appended files); they are no part of the picture.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/probe/DeclaredPictures.h"

namespace kn {

// Reads up to `size` bytes at `offset`; returns how many it read (fewer only at the end).
using TByteSource = std::function<size_t(uint64_t offset, uint8_t* out, size_t size)>;

struct TJpegLayout {
    uint64_t Start = 0;  // the start-of-image marker (within the first 150 bytes)
    // Just past the end-of-image marker that ends the first image's scans, or the end of the data
    // when there is none (a truncated file).
    uint64_t End = 0;
    bool HasEnd = false;
    // Just past the first start-of-scan segment: everything before it is the file's segments
    // and tables, everything after it coded data. 0 when no scan was found.
    uint64_t FirstScanEnd = 0;
    // The first frame header's picture; its MinBytes count from the start of the data and allow
    // one bit for each 8 x 8 block of each component, which no Huffman-coded scan goes below
    // (arithmetic-coded frames set no floor). Its Samples are the frame's components, its
    // CodingBytes the coefficients a progressive decode keeps, its Damage set when the data holds
    // more scans than JpegScanLimit. Empty when no frame header was found.
    std::optional<TDeclaredPicture> Frame;
    // The scans of the first image (of the data read, with untilFirstScan).
    int Scans = 0;
};

// The most scans a frame of this many components can use: each component's 64 coefficients
// in bands of their own, each refined a couple of times. Real files hold a dozen.
int JpegScanLimit(int components);

// The bytes a decode of the frame holds at 1/denominator of its size: its output pixels, at
// most four bytes each, and the coefficients a progressive frame keeps whatever the scale.
inline constexpr uint64_t kJpegDecodeBytesPerPixel = 4;
uint64_t JpegDecodeBytes(const TDeclaredPicture& frame, int denominator);
// The same at eighths/8 of its size (1 to 8), each side rounded up as libjpeg rounds it.
uint64_t JpegDecodeBytesAtEighths(const TDeclaredPicture& frame, int eighths);

// Nothing when the first 150 bytes hold no start of image. With untilFirstScan the walk stops
// after the first scan's header: End and HasEnd are then those of the data read so far.
std::optional<TJpegLayout> ReadJpegLayout(const TByteSource& source, uint64_t size,
                                          bool untilFirstScan = false);
std::optional<TJpegLayout> ReadJpegLayout(std::span<const uint8_t> bytes,
                                          bool untilFirstScan = false);

}  // namespace kn
