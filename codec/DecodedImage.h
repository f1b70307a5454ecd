#pragma once

#include <cstdint>
#include <vector>

#include "codec/DecodeAdmission.h"
#include "metadata/CodecSettings.h"
#include "metadata/ImageParams.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// One picture as a decoder delivers it, with what the decoder learnt about it for the
// parameter record.
struct TDecodedImage {
    TImageBitmap Bitmap;
    int32_t DpiX = 0;  // 0: the file states no resolution
    int32_t DpiY = 0;
    int32_t BitsPerSample = 8;
    int32_t SamplesPerPixel = 3;
    std::vector<TRGB> ColorMap;  // palette pictures only
    int32_t DelayTime = 0;       // animation frames, hundredths of a second
    // The picture's own size in the file (a JPEG decoded at a reduced scale is smaller) and the
    // EXIF Orientation the file states for it.
    int32_t FileWidth = 0;
    int32_t FileHeight = 0;
    int32_t Orientation = 1;
};

// Which pictures of a file a decoder delivers: every one (the first MaxPictures), or the one at
// Index. All the pictures of a file together stay within MaxTotalPixels, so a file of many large
// frames cannot exhaust memory any more than one huge picture can.
struct TDecodeRequest {
    bool All = false;
    int32_t Index = 0;
    int32_t MaxPictures = kMaxPicturesPerFile;
    int64_t MaxTotalPixels = kMaxImagePixels;
    // Above 0: a decoder that can stop between pictures gives up past this many seconds.
    double MaxSeconds = 0;
};

struct TDecodeResult {
    std::vector<TDecodedImage> Images;
    int32_t ImageCount = 1;  // pictures in the file
    int32_t LeftOut = 0;     // pictures of the file past MaxPictures, not delivered
};

// Decoders hand out an alpha channel only when some pixel is not fully opaque: many writers add
// an opaque one to ordinary pictures, and it carries nothing but cost.
void DropOpaqueAlpha(TImageBitmap& bitmap);

}  // namespace kn
