#pragma once

// Small JPEG files made by the tests: a picture encoded by our writer, with segments spliced in
// after its start of image, and a list of the segments a file holds up to its first scan.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "metadata/ByteSink.h"
#include "metadata/ImageParams.h"
#include "metadata/JpegWriter.h"
#include "platform/bitmap/ImageBitmap.h"
#include "tests/metadata/TiffBuilder.h"
#include "tests/support/CommandOutput.h"

namespace kn::test {

struct Segment {
    uint8_t marker = 0;
    std::string payload;
    bool operator==(const Segment&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Segment& s) {
    char head[8];
    std::snprintf(head, sizeof head, "%02X:", s.marker);
    os << head;
    for (unsigned char c : s.payload.substr(0, 24)) {
        os << (c >= 32 && c < 127 ? static_cast<char>(c) : '.');
    }
    return os << " (" << s.payload.size() << " bytes)";
}

inline std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

inline std::string Text(const std::vector<uint8_t>& v) {
    return {v.begin(), v.end()};
}

// A picture whose every pixel differs from its neighbours: red grows to the right, green down.
inline TImageBitmap Gradient(int width, int height) {
    TImageBitmap b(width, height, TPixelFormat::Rgb24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            b.SetPixel(x, y,
                       {static_cast<uint8_t>(x * 255 / std::max(1, width - 1)),
                        static_cast<uint8_t>(y * 255 / std::max(1, height - 1)), 96, 255});
        }
    }
    return b;
}

// Encoded by our writer with a fresh record: SOI, JFIF APP0, tables, frame, scan, EOI.
inline std::vector<uint8_t> PlainJpeg(const TImageBitmap& bitmap, int colorSpace = 2,
                                      bool progressive = false) {
    TImageParams params;
    params.JpegColorSpace = colorSpace;
    params.JpegProgressive = progressive;
    params.SetDpiX(72);
    params.SetDpiY(72);
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    SaveJpegToSink(sink, bitmap, params);
    return out;
}

// The JPEG file with its (baseline) frame header changed to state another size; its data stay
// those of the picture it was.
inline std::string WithFrameSize(std::string jpeg, uint16_t width, uint16_t height) {
    const size_t sof = jpeg.find("\xFF\xC0");
    if (sof == std::string::npos || sof + 9 > jpeg.size()) {
        return jpeg;
    }
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height & 0xFF);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

// A progressive JPEG with its frame header changed to state another size, and comment segments
// after the frame header that give it the bytes its blocks need.
inline std::string ProgressiveClaiming(uint16_t side, size_t padding) {
    std::string jpeg = Text(PlainJpeg(Gradient(64, 48), 2, true));
    const size_t sof = jpeg.find("\xFF\xC2");
    jpeg[sof + 5] = static_cast<char>(side >> 8);
    jpeg[sof + 6] = static_cast<char>(side & 0xFF);
    jpeg[sof + 7] = static_cast<char>(side >> 8);
    jpeg[sof + 8] = static_cast<char>(side & 0xFF);
    const size_t after =
        sof + 2 +
        ((static_cast<uint8_t>(jpeg[sof + 2]) << 8) | static_cast<uint8_t>(jpeg[sof + 3]));
    std::string comments;
    for (size_t done = 0; done < padding; done += 65000) {
        comments += std::string("\xFF\xFE", 2) + static_cast<char>((65002 >> 8) & 0xFF) +
                    static_cast<char>(65002 & 0xFF) + std::string(65000, 'c');
    }
    return jpeg.insert(after, comments);
}

// A progressive JPEG whose last scan is repeated `copies` more times.
inline std::string ProgressiveWithScans(int copies) {
    const std::string jpeg = Text(PlainJpeg(Gradient(64, 48), 2, true));
    const size_t last = jpeg.rfind("\xFF\xDA");
    const std::string scan = jpeg.substr(last, jpeg.size() - 2 - last);
    std::string out = jpeg.substr(0, jpeg.size() - 2);
    for (int i = 0; i < copies; ++i) {
        out += scan;
    }
    return out + std::string("\xFF\xD9", 2);
}

inline std::string SegmentBytes(const Segment& s) {
    const size_t length = s.payload.size() + 2;
    std::string out = {'\xFF', static_cast<char>(s.marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)};
    return out + s.payload;
}

// The segments of a file up to its first scan (start of image left out), and the offset of that
// scan's marker.
inline std::vector<Segment> SegmentsOf(const std::vector<uint8_t>& jpeg, size_t* scan = nullptr) {
    std::vector<Segment> out;
    size_t p = 2;
    while (p + 4 <= jpeg.size() && jpeg[p] == 0xFF) {
        const uint8_t m = jpeg[p + 1];
        if (m == 0xDA) {
            break;
        }
        const size_t length = size_t{jpeg[p + 2]} << 8 | jpeg[p + 3];
        out.push_back({m, std::string(jpeg.begin() + p + 4, jpeg.begin() + p + 2 + length)});
        p += 2 + length;
    }
    if (scan != nullptr) {
        *scan = p;
    }
    return out;
}

// Only the APPn and COM segments.
inline std::vector<Segment> AppSegmentsOf(const std::vector<uint8_t>& jpeg) {
    std::vector<Segment> out;
    for (const Segment& s : SegmentsOf(jpeg)) {
        if ((s.marker >= 0xE0 && s.marker <= 0xEF) || s.marker == 0xFE) {
            out.push_back(s);
        }
    }
    return out;
}

// `jpeg` with its APPn and COM segments replaced by `segments`, in that order.
inline std::vector<uint8_t> WithSegments(const std::vector<uint8_t>& jpeg,
                                         const std::vector<Segment>& segments) {
    std::string out = "\xFF\xD8";
    for (const Segment& s : segments) {
        out += SegmentBytes(s);
    }
    size_t p = 2;
    while (p + 4 <= jpeg.size() && jpeg[p] == 0xFF) {
        const uint8_t m = jpeg[p + 1];
        const size_t length = size_t{jpeg[p + 2]} << 8 | jpeg[p + 3];
        if (m == 0xDA) {
            break;
        }
        if (!((m >= 0xE0 && m <= 0xEF) || m == 0xFE)) {
            out.append(jpeg.begin() + p, jpeg.begin() + p + 2 + length);
        }
        p += 2 + length;
    }
    out.append(jpeg.begin() + p, jpeg.end());
    return Bytes(out);
}

inline std::string Jfif(int unit, int x, int y) {
    return std::string("JFIF\0\x01\x01", 7) + static_cast<char>(unit) + static_cast<char>(x >> 8) +
           static_cast<char>(x & 0xFF) + static_cast<char>(y >> 8) + static_cast<char>(y & 0xFF) +
           std::string("\0\0", 2);
}

inline std::string Xmp(const std::string& packet) {
    return std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet;
}

// A Photoshop resource: "8BIM", id, empty name, size, data padded to even.
inline std::string PhotoshopResource(uint16_t id, const std::string& data) {
    std::string r = "8BIM";
    r += static_cast<char>(id >> 8);
    r += static_cast<char>(id & 0xFF);
    r += std::string("\0\0", 2);
    const uint32_t n = static_cast<uint32_t>(data.size());
    r += {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
          static_cast<char>(n)};
    r += data;
    if (data.size() % 2 != 0) {
        r += '\0';
    }
    return r;
}

inline std::string Photoshop(const std::string& resources) {
    return std::string("Photoshop 3.0\0", 14) + resources;
}

// The IPTC datasets: record 2, then each dataset with a 2-byte length.
inline std::string IptcData(const std::vector<std::pair<int, std::string>>& items) {
    std::string out;
    for (const auto& [dataset, text] : items) {
        out += {'\x1C', '\x02', static_cast<char>(dataset), static_cast<char>(text.size() >> 8),
                static_cast<char>(text.size() & 0xFF)};
        out += text;
    }
    return out;
}

// The 16 data bytes of a resolution resource for `dpi`.
inline std::string ResolutionData(int dpi) {
    const uint32_t fixed = static_cast<uint32_t>(dpi) << 16;
    std::string f = {static_cast<char>(fixed >> 24), static_cast<char>(fixed >> 16),
                     static_cast<char>(fixed >> 8), static_cast<char>(fixed)};
    const std::string units("\0\x01\0\x01", 4);
    return f + units + f + units;
}

// An EXIF payload: IFD0 with Make, Orientation and the resolution (`num`/`den` in `unit`), and an
// IFD1 holding `thumbnail` as its JPEG data when there is one.
inline std::string ExifPayload(uint16_t orientation, uint32_t num, uint32_t den, uint16_t unit,
                               const std::vector<uint8_t>& thumbnail = {},
                               bool littleEndian = true) {
    TiffBuilder t(littleEndian);
    const uint32_t ifd0 = t.AddDirectory({t.Bytes(271, 2, std::string("Kelvo\0", 6)),
                                          t.Short(274, {orientation}), t.Rational(282, {num, den}),
                                          t.Rational(283, {num, den}), t.Short(296, {unit})});
    if (!thumbnail.empty()) {
        const uint32_t at = t.Size();
        t.Bytes().insert(t.Bytes().end(), thumbnail.begin(), thumbnail.end());
        const uint32_t ifd1 =
            t.AddDirectory({t.Short(259, {6}), t.Long(513, {at}),
                            t.Long(514, {static_cast<uint32_t>(thumbnail.size())})});
        t.Link(ifd0, ifd1);
    }
    return std::string("Exif\0\0", 6) + std::string(t.Bytes().begin(), t.Bytes().end());
}

}  // namespace kn::test
