#include "bench/support/CameraJpeg.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "codec/ImageCodec.h"
#include "metadata/ImageParams.h"
#include "platform/bitmap/Resample.h"

namespace kn::bench {

TImageBitmap CameraLikePicture(int width, int height, uint64_t seed) {
    TImageBitmap picture(width, height, TPixelFormat::Rgb24);
    // The added 1 makes seed 0 start from state 1; a zero state would stay zero under the xorshift
    // steps, and every grain value would be -8.
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The low four bits of each xorshift step give a grain from -8 to 7, a fresh value for
            // every pixel.
            const int grain = static_cast<int>(state & 15) - 8;
            // Adding the seed shifts the pattern sideways, so different seeds give different
            // pictures of the same size.
            const double u = x / 300.0 + seed;
            const double v = y / 250.0;
            const int r = static_cast<int>(128 + 90 * std::sin(u) * std::cos(v)) + grain;
            const int g = static_cast<int>(120 + 80 * std::sin(u * 0.7 + v)) + grain;
            const int b = static_cast<int>(110 + 70 * std::cos(v * 1.3 - u * 0.4)) + grain;
            row[3 * x] = static_cast<uint8_t>(std::clamp(r, 0, 255));
            row[3 * x + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            row[3 * x + 2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        }
    }
    return picture;
}

void WriteCameraJpeg(const std::string& path, int width, int height, uint64_t seed) {
    const TImageBitmap picture = CameraLikePicture(width, height, seed);
    TImageParams params;
    params.JpegQuality = 92;
    params.HasExif = true;
    params.Make = "Kelvo";
    params.Model = "Bench Camera 12";
    params.DateTime = "2026:12:12 10:00:00";
    params.DateTimeOriginal = "2026:12:12 10:00:00";
    params.SetExposureTime(1.0 / 250);
    params.SetFNumber(5.6);
    params.SetFocalLength(35);
    params.ISOSpeedRatings[0] = 200;
    params.SetPixelXDimension(width);
    params.SetPixelYDimension(height);
    params.GPSVersionID = "2.2.0.0";
    params.GPSLatitudeRef = "N";
    params.GPSLatitude = {45, 48, 12.5};
    // The thumbnail is always 160 x 120, whatever the picture's aspect ratio.
    params.ExifThumbnail = std::make_unique<TImageBitmap>(Resample(picture, 160, 120, rfTriangle));
    SaveImageFile(path, picture, params);
}

}  // namespace kn::bench
