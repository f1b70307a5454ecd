/*
 * Converts between APP1 payloads and a parameter record. An EXIF payload is decoded as a TIFF
 * stream in two passes: one fills a scratch record whose orientation, resolution, make and model
 * are copied over, and one decodes the thumbnail. An XMP payload is a namespace string, a zero
 * byte and the packet; XmpPacketPosition finds the packet, and the builder writes the same layout.
 */
#include "metadata/JpegMetadataBlocks.h"

#include <cstring>

#include "metadata/JpegMarkerList.h"
#include "metadata/MemoryStream.h"
#include "metadata/TiffDecoder.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

namespace {

constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";
constexpr size_t kXmpNamespaceLength = 28;
// The first 24 bytes are the namespace up to "xap/"; the version part is not compared, and the
// zero byte is searched for from here on.
constexpr size_t kXmpPrefixChecked = 24;

}  // namespace

// Until the EXIF block builder is merged: the fields the JPEG code itself relies on.
bool LoadJpegExifPayload(const uint8_t* payload, size_t length, TImageParams& params) {
    // Six bytes are needed because the TIFF data starts after "Exif" and two zero bytes.
    if (!IsExifBlock(payload, length) || length < 6) {
        return false;
    }
    TMemoryStream stream(std::span<const uint8_t>(payload + 6, length - 6));
    TImageParams temp(params.Owner());
    int count = 0;
    TProgressRecord progress;
    DecodeTiffStream(nullptr, stream, count, temp, progress, true, nullptr, true, true, false);
    params.SetOrientation(temp.Orientation);
    params.SetXResolution(temp.XResolution);
    params.SetYResolution(temp.YResolution);
    params.ResolutionUnit = temp.ResolutionUnit;
    params.Make = temp.Make;
    params.Model = temp.Model;
    params.HasExif = true;
    if (!params.ExifThumbnail) {
        params.ExifThumbnail = std::make_unique<TImageBitmap>();
    }
    params.ExifThumbnail->Clear();
    TImageParams thumb(params.Owner());
    thumb.SetLoadIndex(1);
    // The second pass reads the same bytes from the start again, with load index 1, straight into
    // the record's thumbnail bitmap.
    stream.Seek(0);
    TProgressRecord second;
    DecodeTiffStream(params.ExifThumbnail.get(), stream, count, thumb, second, false, nullptr, true,
                     true, true);
    // An aborted thumbnail decode leaves the bitmap empty, but the block still counts as loaded
    // and the first pass's fields are kept.
    if (second.Aborting) {
        params.ExifThumbnail->Clear();
    }
    return true;
}

std::vector<uint8_t> BuildJpegExifPayload(TImageParams& params) {
    // "Exif" 00 00, a little-endian TIFF header and an empty IFD0.
    return {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

std::optional<size_t> XmpPacketPosition(const uint8_t* payload, size_t length) {
    if (payload == nullptr || length <= kXmpNamespaceLength + 1 ||
        std::memcmp(payload, kXmpNamespace, kXmpPrefixChecked) != 0) {
        return std::nullopt;
    }
    const void* zero = std::memchr(payload + kXmpPrefixChecked, 0, length - kXmpPrefixChecked);
    if (zero == nullptr) {
        return std::nullopt;
    }
    // For the standard namespace the zero byte is at index 28, so the packet starts at 29.
    return static_cast<size_t>(static_cast<const uint8_t*>(zero) - payload) + 1;
}

bool LoadJpegXmpPayload(const uint8_t* payload, size_t length, TImageParams& params) {
    const auto position = XmpPacketPosition(payload, length);
    if (!position) {
        return false;
    }
    // Everything after the zero byte is the packet; it is empty when the zero byte is the last
    // byte.
    params.XmpPacket.assign(reinterpret_cast<const char*>(payload) + *position, length - *position);
    return true;
}

std::vector<uint8_t> BuildJpegXmpPayload(const TImageParams& params) {
    // Writes the full 28-byte namespace and a zero, so XmpPacketPosition on the result returns 29.
    std::vector<uint8_t> out(kXmpNamespace, kXmpNamespace + kXmpNamespaceLength);
    out.push_back(0);
    out.insert(out.end(), params.XmpPacket.begin(), params.XmpPacket.end());
    return out;
}

}  // namespace kn
