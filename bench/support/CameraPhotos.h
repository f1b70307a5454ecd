#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kn::bench {

// Camera photos for the benchmarks, made from real photographs (the nature photographs of the
// MATE desktop backgrounds, a Debian package that make setup installs) as a 12-megapixel camera
// writes them: a 4:3 window of a photograph (its place, size and side varied from file to file,
// so that no two files show the same picture) scaled to 4000 x 3000, with the fine grain of a
// camera's sensor, saved at JPEG quality 92 with the EXIF block of a real camera file and the
// IPTC, XMP and ICC segments of a photo library's file; about 2.5 MB each like a camera's.
//
// They are made once and kept in the benchmark build folder, so that later runs take them as
// they are. Returns the paths of the first `count` of them, "IMG_<1000 + i>.jpg". Exits the
// benchmark when the photographs are not installed.
std::vector<std::string> CameraPhotos(int count);

uint64_t TotalBytes(const std::vector<std::string>& paths);

inline double Megabytes(uint64_t bytes) {
    return static_cast<double>(bytes) / 1e6;
}

}  // namespace kn::bench
