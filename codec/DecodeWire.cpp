/*
 * Converts a picture request to and from the fixed order record sent to the decode helper, and
 * checks the helper's answer before any of its memory is used. PictureRequestOf clamps every field
 * it takes from an order, so an order with out-of-range numbers still gives a request within
 * bounds. The layout functions compute page-rounded offsets: the table first, then each picture's
 * rows starting on a page boundary after the previous picture. CheckWireAnswer walks the table
 * with that same arithmetic, so it accepts a table only if its pictures follow that layout.
 */
#include "codec/DecodeWire.h"

#include <algorithm>
#include <cstring>

#include "platform/base/UnicodeText.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

TWireOrder WireOrderOf(uint32_t format, const TPictureRequest& request) {
    TWireOrder order;
    order.Format = format;
    order.All = request.All ? 1 : 0;
    order.Index = request.Index;
    // A single-picture request always sends 1, whatever MaxPictures the request holds.
    order.MaxPictures = request.All ? request.MaxPictures : 1;
    order.Eighths = request.Eighths;
    order.Box = request.Box;
    order.PreviewEighths = request.PreviewEighths;
    order.Upright = request.Upright ? 1 : 0;
    order.JpegDctMethod = request.JpegDctMethod;
    return order;
}

TPictureRequest PictureRequestOf(const TWireOrder& order) {
    TPictureRequest request;
    request.All = order.All != 0;
    // A negative index becomes 0, and Eighths outside 1..8 is pulled in: 0 becomes 1 and 12
    // becomes 8. PreviewEighths may be 0, Box may be 0.
    request.Index = std::max(order.Index, 0);
    request.MaxPictures = std::clamp(order.MaxPictures, 1, kMaxPicturesPerFile);
    request.Eighths = std::clamp(order.Eighths, 1, 8);
    request.Box = std::clamp(order.Box, 0, TImageBitmap::kMaxSide);
    request.PreviewEighths = std::clamp(order.PreviewEighths, 0, 8);
    request.Upright = order.Upright != 0;
    request.JpegDctMethod = std::clamp(order.JpegDctMethod, 0, 2);
    return request;
}

uint64_t WireTableBytes(uint32_t pictures) {
    // With TWirePicture at 832 bytes, 3 pictures take 2496 bytes, which rounds to 4096; 5 take
    // 4160, which rounds to 8192.
    return WireNextOffset(0, uint64_t{pictures} * sizeof(TWirePicture));
}

uint64_t WireNextOffset(uint64_t offset, uint64_t bytes) {
    const uint64_t end = offset + bytes;
    // Rounds the end up to a page: offset 4096 plus 5000 bytes ends at 9096 and gives 12288; a
    // page-aligned end stays as it is.
    return (end + kWirePage - 1) / kWirePage * kWirePage;
}

uint64_t WirePixelBytes(const TWirePicture& picture) {
    // Widened to 64 bits before multiplying, so two 32-bit sides cannot wrap.
    return uint64_t{picture.Width} * picture.Height * picture.Channels;
}

std::optional<std::string> CheckWireAnswer(const TWireAnswer& answer,
                                           std::span<const uint8_t> memory, uint32_t maxPictures) {
    if (answer.Magic != kWireAnswerMagic)
        return "its answer is not one";
    if (answer.Status > static_cast<uint32_t>(TWireStatus::TooLong))
        return "its answer has an unknown status";
    // A status other than Done carries no pictures, so the memory is not examined and the caller
    // reads Text or NeedBytes instead.
    if (answer.Status != static_cast<uint32_t>(TWireStatus::Done))
        return std::nullopt;
    if (answer.Pictures == 0 || answer.Pictures > maxPictures)
        return "its answer holds " + std::to_string(answer.Pictures) + " pictures";
    // The table must fit in the mapped bytes before any entry of it is copied out below.
    if (answer.UsedBytes != memory.size() || WireTableBytes(answer.Pictures) > memory.size())
        return "its answer does not fit the memory it was given";
    // Each picture lies after the table and after the one before it: no two overlap.
    uint64_t free = WireTableBytes(answer.Pictures);
    for (uint32_t i = 0; i < answer.Pictures; ++i) {
        TWirePicture picture;
        // Each entry is copied into a local, so every check and the offset arithmetic below use
        // that one copy.
        std::memcpy(&picture, memory.data() + i * sizeof(TWirePicture), sizeof picture);
        if (picture.Width == 0 || picture.Height == 0 ||
            picture.Width > static_cast<uint32_t>(TImageBitmap::kMaxSide) ||
            picture.Height > static_cast<uint32_t>(TImageBitmap::kMaxSide) ||
            (picture.Channels != 3 && picture.Channels != 4) ||
            WirePixelBytes(picture) > static_cast<uint64_t>(TImageBitmap::kMaxBytes))
            return "its picture " + std::to_string(i + 1) + " has no size it could have";
        // Offset is compared with the size before it is subtracted from it, so the subtraction
        // cannot wrap.
        if (picture.Offset < free || picture.Offset % kWirePage != 0 ||
            picture.Offset > memory.size() ||
            WirePixelBytes(picture) > memory.size() - picture.Offset)
            return "its picture " + std::to_string(i + 1) + " lies outside its memory";
        // Colors counts entries of ColorMap, which has room for 256.
        if (picture.Colors > 256)
            return "its picture " + std::to_string(i + 1) + " has too many colours";
        // The next picture may not start before the page after this one's last byte.
        free = WireNextOffset(picture.Offset, WirePixelBytes(picture));
    }
    return std::nullopt;
}

std::string WireAnswerText(const TWireAnswer& answer) {
    // strnlen stops at the array's end when the helper left no NUL.
    const size_t length = strnlen(answer.Text, sizeof answer.Text);
    return Utf8WithReplacements(std::string_view(answer.Text, length));
}

}  // namespace kn
