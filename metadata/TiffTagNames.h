#pragma once

#include <cstdint>

namespace kn {

// The tags that give a TIFF structure its shape: the pointers to the sub-directories, where an
// image's data lies, the orientation the writer sets, and the blocks of other metadata standards
// that ride in a directory. The field table lists the tags the record holds as values; these are
// the ones the readers and writers act on by name.

// Pointers from IFD0 to the EXIF and GPS directories, and from the EXIF directory to the
// interoperability directory.
inline constexpr uint16_t kTiffTagExifIfd = 34665;
inline constexpr uint16_t kTiffTagGpsIfd = 34853;
inline constexpr uint16_t kTiffTagInteropIfd = 40965;

// A strip image: where each strip starts and how many bytes it holds.
inline constexpr uint16_t kTiffTagStripOffsets = 273;
inline constexpr uint16_t kTiffTagStripByteCounts = 279;

// A JPEG image (the EXIF thumbnail): where its SOI stands and its length.
inline constexpr uint16_t kTiffTagJpegInterchangeFormat = 513;
inline constexpr uint16_t kTiffTagJpegInterchangeFormatLength = 514;

inline constexpr uint16_t kTiffTagOrientation = 274;

// How the components of a compressed picture are ordered (Y, Cb, Cr): the EXIF directory of a
// JPEG file must say it.
inline constexpr uint16_t kTiffTagComponentsConfiguration = 37121;

// The IPTC block (without its Photoshop header) and the XMP packet.
inline constexpr uint16_t kTiffTagIptcNaa = 33723;
inline constexpr uint16_t kTiffTagXmp = 700;

}  // namespace kn
