#pragma once

// Decoding behind the wall: every decode of bytes that came from outside the program is admitted
// here (DecodeAdmission) and then done by a decode helper (DecodeHelpers), a process with hard
// limits of its own, which answers with the pictures in memory this program maps. A helper that
// fails, dies or is killed costs a refusal naming the file, never the program:
//   '"<name>" is too large to open here: it needs more than <N> MB.' (TooLargeToOpen)
//   '"<name>" took too long to open.' (TookTooLong)
//   '"<name>" is damaged or not a <format> file.' (DamagedPicture)
// and a decoder's own refusal keeps its words ("Cannot load \"<name>\" as PNG: ...").

#include <QImage>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "codec/AnswerMemory.h"
#include "codec/DecodeWire.h"
#include "codec/ImageFormat.h"
#include "codec/PictureRequest.h"
#include "metadata/CodecSettings.h"
#include "platform/bitmap/ImageBitmap.h"
#include "platform/probe/DeclaredPictures.h"

namespace kn {

// Where the encoded file is: its bytes in memory, an open file whose bytes were read into memory
// too (the helper reads the file, the probe the bytes), or an open file (its first Length bytes;
// all of it when 0) whose pictures were probed already.
struct TWallSource {
    static TWallSource Memory(std::span<const uint8_t> bytes) {
        TWallSource source;
        source.Bytes = bytes;
        return source;
    }
    static TWallSource Read(std::span<const uint8_t> bytes, int fd) {
        TWallSource source;
        source.Bytes = bytes;
        source.Fd = fd;
        return source;
    }
    static TWallSource File(int fd, uint64_t length, TDeclaredPictures declared,
                            uint64_t fileBytes) {
        TWallSource source;
        source.Fd = fd;
        source.Length = length;
        source.Declared = std::move(declared);
        source.FileBytes = fileBytes;
        return source;
    }

    std::span<const uint8_t> Bytes;
    int Fd = -1;
    uint64_t Length = 0;
    // With Fd and no Bytes: what the file's headers declare, and its size.
    TDeclaredPictures Declared;
    uint64_t FileBytes = 0;
};

// One picture a helper decoded, and what it learnt of it.
struct TWalledPicture {
    // Image for the windows (big ones refer to the answer's memory: no pixel is copied), or
    // Bitmap when the caller asked for bitmaps.
    QImage Image;
    TImageBitmap Bitmap;
    int32_t FileWidth = 0;  // its own size in the file
    int32_t FileHeight = 0;
    int32_t DpiX = 0;  // 0: the file states none
    int32_t DpiY = 0;
    int32_t BitsPerSample = 8;
    int32_t SamplesPerPixel = 3;
    int32_t DelayTime = 0;
    int32_t Orientation = 1;
    std::vector<TRGB> ColorMap;
};

struct TWalledDecode {
    std::vector<TWalledPicture> Pictures;
    // The preview's picture, when it was asked for and could be made (else empty).
    QImage Preview;
    int32_t ImageCount = 1;  // pictures the file holds
    int32_t LeftOut = 0;     // pictures of the file not delivered, past MaxPictures
};

enum class TWallPixels { Images, Bitmaps };

// Admits the decode and has a helper do it. Raises kn::Error (or one of the refusals above)
// naming `name`.
TWalledDecode DecodeBehindWall(const TWallSource& source, TImageFormat format,
                               const std::string& name, const TPictureRequest& request,
                               TWallPixels pixels = TWallPixels::Images);

// The pictures of a helper's answer (Done) in `memory`, the memfd that went with the order,
// checked against it before a byte is used: at most maxPictures, the preview's last. Raises
// kn::Error naming `name` for an answer that cannot be used.
TWalledDecode ReadWireAnswer(const TWireAnswer& answer, TAnswerMemory& memory, uint32_t maxPictures,
                             TWallPixels pixels, const std::string& name);

// The eighths a JPEG of width x height is decoded at for a thumbnail fitted into box x box: the
// smallest of libjpeg's scales that still gives twice the box (a bound on twice the fitted
// thumbnail whatever the picture's shape).
int32_t JpegThumbnailEighths(int64_t width, int64_t height, int box);

}  // namespace kn
