#pragma once

#include <cstdint>

namespace kn {

// The most pictures one file gives: the first frames of a GIF, pages of a TIFF, sizes of an icon.
// A file of more adds these and says how many it left out.
inline constexpr int32_t kMaxPicturesPerFile = 1000;

// What a decode of a file is asked to deliver.
struct TPictureRequest {
    // Every picture of the file (the first MaxPictures of them), or the one at Index.
    bool All = false;
    int32_t Index = 0;
    int32_t MaxPictures = kMaxPicturesPerFile;
    // JPEG: the picture at that many eighths of its size (1 to 8), through libjpeg's scaled
    // decoding; other formats are decoded whole.
    int32_t Eighths = 8;
    // Above 0: each picture fitted into Box x Box (aspect ratio kept, never enlarged) with the
    // Lanczos3 filter, as the strip's thumbnails are made.
    int32_t Box = 0;
    // 1 to 8: the last picture is delivered once more, at that many eighths of its size (a JPEG;
    // other formats whole), for the preview shown once a command ends; 0: not.
    int32_t PreviewEighths = 0;
    // The pictures turned upright by the EXIF Orientation their file states.
    bool Upright = false;
    // JPEG: libjpeg's transform (0 integer, 1 fast integer, 2 floating point).
    int32_t JpegDctMethod = 0;
};

}  // namespace kn
