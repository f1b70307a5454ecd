#include "bench/support/CameraMetadata.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "codec/ImageCodec.h"

namespace kn::bench {
namespace {

constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kApp14 = 0xEE;
constexpr uint8_t kApp15 = 0xEF;
constexpr uint8_t kCom = 0xFE;

// One by camera maker and layout: Apple (GPS without a version tag), Canon (GPS version),
// Ricoh (25 GPS tags), Nikon D1X (thumbnail), Canon 20D and Sony (thumbnails, PrintIM), Nikon
// D2Hs (a maker note with its own TIFF header), Olympus (sub-directories); both byte orders.
const char* const kExifFiles[kCameraMetadataCount] = {
    "apple_iphone7.jpg",      "canon_eos1d_mark3.jpg", "ricoh_caplio_pro_g3.jpg",
    "nikon_d1x_iptc_xmp.jpg", "canon_eos20d.jpg",      "sony_dsc_w7.jpg",
    "nikon_d2hs.jpg",         "olympus_e1.jpg",
};
// The photo library's file whose IPTC, XMP and ICC segments every picture takes.
const char* const kLibraryFile = "nikon_d1x_iptc_xmp.jpg";

[[noreturn]] void NotJpeg() {
    std::fprintf(stderr, "a benchmark input is not a well-formed JPEG file\n");
    std::exit(1);
}

// One segment before the first scan: its marker and its whole bytes (FF, marker, length word,
// payload).
struct Segment {
    uint8_t marker = 0;
    std::span<const uint8_t> bytes;
};

std::vector<Segment> HeadSegments(std::span<const uint8_t> jpeg) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != kSoi) {
        NotJpeg();
    }
    std::vector<Segment> segments;
    size_t p = 2;
    while (true) {
        if (p + 4 > jpeg.size() || jpeg[p] != 0xFF) {
            NotJpeg();
        }
        const uint8_t marker = jpeg[p + 1];
        if (marker == kSos) {
            return segments;
        }
        const size_t length = static_cast<size_t>(jpeg[p + 2]) << 8 | jpeg[p + 3];
        if (length < 2 || p + 2 + length > jpeg.size()) {
            NotJpeg();
        }
        segments.push_back({marker, jpeg.subspan(p, 2 + length)});
        p += 2 + length;
    }
}

// Metadata rather than a description of the coded data (the JFIF APP0, the Adobe APP14).
bool IsMetadata(const Segment& s) {
    return (s.marker > kApp0 && s.marker <= kApp15 && s.marker != kApp14) || s.marker == kCom;
}

bool StartsWith(const Segment& s, std::string_view text) {
    return s.bytes.size() >= 4 + text.size() &&
           std::memcmp(s.bytes.data() + 4, text.data(), text.size()) == 0;
}

bool IsExif(const Segment& s) {
    return s.marker == kApp1 && StartsWith(s, std::string_view("Exif\0\0", 6));
}

bool IsXmp(const Segment& s) {
    return s.marker == kApp1 && StartsWith(s, "http://ns.adobe.com/xap/1.0/");
}

std::vector<uint8_t> CameraFile(const char* name) {
    return ReadImageFile(std::string(KN_CAMERA_FIXTURES) + "/" + name);
}

}  // namespace

std::vector<uint8_t> WithCameraMetadata(std::span<const uint8_t> jpeg, int index) {
    const std::vector<uint8_t> exifFile = CameraFile(kExifFiles[index]);
    const std::vector<uint8_t> libraryFile = CameraFile(kLibraryFile);
    std::vector<Segment> metadata;
    for (const Segment& s : HeadSegments(exifFile)) {
        if (IsExif(s)) {
            metadata.push_back(s);
            break;
        }
    }
    std::vector<Segment> library;
    for (const Segment& s : HeadSegments(libraryFile)) {
        if (IsMetadata(s) && !IsExif(s)) {
            library.push_back(s);
        }
    }
    std::stable_sort(library.begin(), library.end(), [](const Segment& a, const Segment& b) {
        return std::make_pair(!IsXmp(a), a.marker) < std::make_pair(!IsXmp(b), b.marker);
    });
    metadata.insert(metadata.end(), library.begin(), library.end());

    // Start of image, a JFIF APP0, the metadata, then the picture's tables, frame and scans.
    const std::vector<Segment> head = HeadSegments(jpeg);
    std::vector<std::span<const uint8_t>> pieces = {jpeg.first(2)};
    size_t next = 0;
    if (!head.empty() && head[0].marker == kApp0) {
        pieces.push_back(head[next++].bytes);
    }
    for (const Segment& s : metadata) {
        pieces.push_back(s.bytes);
    }
    for (; next < head.size(); ++next) {
        if (!IsMetadata(head[next])) {
            pieces.push_back(head[next].bytes);
        }
    }
    const std::span<const uint8_t> last = head.empty() ? jpeg.first(2) : head.back().bytes;
    pieces.push_back(jpeg.subspan(static_cast<size_t>(last.data() + last.size() - jpeg.data())));

    size_t total = 0;
    for (const std::span<const uint8_t> piece : pieces) {
        total += piece.size();
    }
    std::vector<uint8_t> out(total);
    size_t at = 0;
    for (const std::span<const uint8_t> piece : pieces) {
        std::memcpy(out.data() + at, piece.data(), piece.size());
        at += piece.size();
    }
    return out;
}

}  // namespace kn::bench
