#pragma once

// What a program and its decode helper say to each other over the helper's socket (a Unix
// SOCK_SEQPACKET pair, one message a turn): an order, sent with two descriptors (the encoded
// file, and an empty memfd the caller sized for the answer), then the answer. The pictures lie in
// that memfd: a table of TWirePicture at its start, then the rows of each picture at an offset of
// its own, page-aligned so that a picture can be mapped alone. The helper is not trusted: the
// caller checks every answer against the memfd before it uses a byte of it (CheckWireAnswer).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "codec/PictureRequest.h"

namespace kn {

inline constexpr uint32_t kWireOrderMagic = 0x514E444B;   // "KDNQ"
inline constexpr uint32_t kWireAnswerMagic = 0x414E444B;  // "KDNA"
inline constexpr size_t kWirePage = 4096;
inline constexpr size_t kWireMaxName = 4096;
// The processor time a helper may spend over its life; the program retires a helper past half
// of it, so that no decode meets the end of it.
inline constexpr double kHelperLifetimeCpuSeconds = 600;
// The time a helper lives at most (ImageMagick's own time limit counts the process's life); the
// program retires one past half of it.
inline constexpr double kHelperLifetimeSeconds = 3600;

struct TWireOrder {
    uint32_t Magic = kWireOrderMagic;
    uint32_t Format = 0;  // TImageFormat
    int32_t All = 0;
    int32_t Index = 0;
    int32_t MaxPictures = 1;
    int32_t Eighths = 8;
    int32_t Box = 0;
    int32_t PreviewEighths = 0;
    int32_t Upright = 0;
    int32_t JpegDctMethod = 0;
    // Bytes of the source taken from its start; 0: all of it.
    uint64_t SourceBytes = 0;
    // The decode budget (ImageMagick's and Qt's own limits, the messages of a decode that runs
    // out of memory) and the seconds the decode may take (the decoders' own time limits).
    uint64_t BudgetBytes = 0;
    double MaxSeconds = 0;
    // The size of the answer memfd.
    uint64_t AnswerBytes = 0;
    // The bytes of the file's name, which follow the order: it names the file in messages.
    uint32_t NameBytes = 0;
    uint32_t Reserved = 0;
};

enum class TWireStatus : uint32_t {
    Done = 0,      // the pictures are in the memfd
    Failed = 1,    // a decoder refused the file; Text says why
    TooLarge = 2,  // the decode ran out of the memory it may take
    TooLong = 3,   // the decode ran out of its time
};

struct TWireAnswer {
    uint32_t Magic = kWireAnswerMagic;
    uint32_t Status = 0;
    uint32_t Pictures = 0;   // entries of the table, the preview's last when it was asked for
    int32_t ImageCount = 0;  // pictures the file holds, as far as the decoder knows
    int32_t LeftOut = 0;     // pictures of the file not delivered, past MaxPictures
    uint32_t Preview = 0;    // 1: the table's last picture is the preview asked for
    uint64_t UsedBytes = 0;  // of the answer memfd
    // TooLarge: what the decoder found it would need, when it could tell before it ran out.
    uint64_t NeedBytes = 0;
    double CpuSeconds = 0;  // the helper's processor time so far
    char Text[1024] = {};   // NUL-terminated
};

struct TWirePicture {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Channels = 0;  // 3 (RGB) or 4 (RGBA), 8 bits each, rows packed tightly
    uint32_t Reserved = 0;
    uint64_t Offset = 0;    // of the first row in the memfd
    int32_t FileWidth = 0;  // the picture's own size in the file, before any scaling or turn
    int32_t FileHeight = 0;
    int32_t DpiX = 0;  // 0: the file states none
    int32_t DpiY = 0;
    int32_t BitsPerSample = 8;
    int32_t SamplesPerPixel = 3;
    int32_t DelayTime = 0;           // animation frames, hundredths of a second
    int32_t Orientation = 1;         // the EXIF Orientation the file states
    uint32_t Colors = 0;             // entries of the palette
    uint8_t ColorMap[256 * 3] = {};  // blue, green, red each
    uint8_t Reserved2[4] = {};
};

// What a helper sends once, when it has set its limits and waits for orders.
inline constexpr uint32_t kWireReadyMagic = 0x524E444B;  // "KDNR"

// The order of a request.
TWireOrder WireOrderOf(uint32_t format, const TPictureRequest& request);
// The request an order asks for (what the helper decodes).
TPictureRequest PictureRequestOf(const TWireOrder& order);

// Where the picture table ends and the first picture may start; and the offset after a picture
// of `bytes` bytes that starts at `offset`, each rounded up to a page.
uint64_t WireTableBytes(uint32_t pictures);
uint64_t WireNextOffset(uint64_t offset, uint64_t bytes);

// The bytes of a picture's rows.
uint64_t WirePixelBytes(const TWirePicture& picture);

// Why an answer cannot be used, or nothing: its magic, status, counts, and for a finished decode
// every picture's size, channels and rows within `memory` (the answer memfd as mapped, UsedBytes
// long), at most `maxPictures` pictures, the palette within its table.
std::optional<std::string> CheckWireAnswer(const TWireAnswer& answer,
                                           std::span<const uint8_t> memory, uint32_t maxPictures);

// The text of an answer, cut at its NUL or its end, as valid UTF-8 (other bytes become U+FFFD).
std::string WireAnswerText(const TWireAnswer& answer);

}  // namespace kn
