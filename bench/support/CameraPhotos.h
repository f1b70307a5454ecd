#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kn::bench {

// Camera photos for the benchmarks: 12-megapixel JPEG files (4000 x 3000, quality 92) of a
// photo-like picture with fine grain, each with the EXIF block of a real camera and the IPTC, XMP
// and ICC segments of a photo library, about 2 MB each like a camera's. A few distinct pictures
// are made; the other files are copies of them under their own names (every file is compressed
// and decoded on its own, so a copy costs what its original does). Returns the paths, named
// "<prefix><1000 + i>.jpg" in folder.
std::vector<std::string> WriteCameraPhotos(const std::string& folder, int count,
                                           const std::string& prefix = "IMG_");

uint64_t TotalBytes(const std::vector<std::string>& paths);

inline double Megabytes(uint64_t bytes) {
    return static_cast<double>(bytes) / 1e6;
}

}  // namespace kn::bench
