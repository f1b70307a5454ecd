#include "platform/probe/JpegLayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/probe/JpegMarkers.h"

namespace kn {
namespace {

constexpr size_t kWindowSize = size_t{1} << 16;

// Random access to the source through one window of its bytes.
class Window {
public:
    Window(const TByteSource& source, uint64_t size) : source_(source), size_(size) {}

    uint64_t Size() const { return size_; }

    // The byte at pos, or -1 at or past the end.
    int At(uint64_t pos) const {
        if (pos >= size_) {
            return -1;
        }
        if (pos < start_ || pos >= start_ + buffer_.size()) {
            Load(pos);
            if (pos >= start_ + buffer_.size()) {
                return -1;
            }
        }
        return buffer_[pos - start_];
    }

    // The bounds-checked reads of the marker walk.
    std::optional<uint8_t> U8(int64_t pos) const {
        const int b = pos < 0 ? -1 : At(static_cast<uint64_t>(pos));
        return b < 0 ? std::nullopt : std::optional<uint8_t>(static_cast<uint8_t>(b));
    }
    std::optional<uint16_t> U16(int64_t pos, bool littleEndian) const {
        const auto a = U8(pos);
        const auto b = U8(pos + 1);
        if (!a || !b) {
            return std::nullopt;
        }
        return static_cast<uint16_t>(littleEndian ? *a | *b << 8 : *a << 8 | *b);
    }
    bool Contains(int64_t pos, uint64_t length) const {
        return pos >= 0 && (length == 0 ? static_cast<uint64_t>(pos) <= size_
                                        : U8(pos + static_cast<int64_t>(length) - 1).has_value());
    }

    // The first 0xFF at or after pos; Size() when there is none.
    uint64_t FindFF(uint64_t pos) {
        while (pos < size_) {
            if (At(pos) < 0) {
                return size_;
            }
            const uint8_t* from = buffer_.data() + (pos - start_);
            const size_t left = buffer_.size() - (pos - start_);
            if (const void* ff = std::memchr(from, 0xFF, left)) {
                return pos + static_cast<uint64_t>(static_cast<const uint8_t*>(ff) - from);
            }
            pos += left;
        }
        return size_;
    }

private:
    void Load(uint64_t pos) const {
        start_ = pos;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kWindowSize, size_ - pos));
        buffer_.resize(want);
        const size_t got = want > 0 ? source_(pos, buffer_.data(), want) : 0;
        buffer_.resize(std::min(got, want));
        if (got < want) {
            size_ = pos + got;  // the data ended early
        }
    }

    // Reading moves the window; what the data holds does not change.
    const TByteSource& source_;
    mutable uint64_t size_;
    mutable uint64_t start_ = 0;
    mutable std::vector<uint8_t> buffer_;
};

bool IsArithmeticFrame(int m) {
    return m >= 0xC9;
}

// Progressive frames: spectral selection and successive approximation refine every coefficient
// over many scans.
bool IsProgressiveFrame(int m) {
    return m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
}

// Bytes a decoder holds for each 8 x 8 block of a component whose coefficients it keeps: 64
// coefficients of two bytes.
constexpr uint64_t kCoefficientBlockBytes = 128;

uint64_t CeilDiv(uint64_t a, uint64_t b) {
    return a / b + (a % b != 0);
}

// The frame header's picture; the segment's payload starts at `at`, `length` bytes long.
TDeclaredPicture FramePicture(Window& w, uint64_t segment, uint64_t length, int marker) {
    const uint64_t at = segment + 4;
    TDeclaredPicture frame;
    if (length < 8) {
        return frame;
    }
    int field[6];
    for (int i = 0; i < 6; ++i) {
        field[i] = w.At(at + static_cast<uint64_t>(i));
        if (field[i] < 0) {
            return frame;  // the file ends inside the frame header
        }
    }
    frame.BitsPerSample = static_cast<uint32_t>(field[0]);
    frame.Height = static_cast<uint64_t>(field[1] << 8 | field[2]);
    frame.Width = static_cast<uint64_t>(field[3] << 8 | field[4]);
    const int components = field[5];
    frame.Samples = static_cast<uint32_t>(components);
    if (components <= 0 || length < 8 + 3 * static_cast<uint64_t>(components) || frame.Width == 0 ||
        frame.Height == 0) {
        return frame;
    }
    std::vector<std::pair<int, int>> sampling;
    int hMax = 1;
    int vMax = 1;
    for (int i = 0; i < components; ++i) {
        const int hv = w.At(at + 7 + 3 * static_cast<uint64_t>(i));
        if (hv < 0) {
            return frame;
        }
        const int h = std::max(hv >> 4, 1);
        const int v = std::max(hv & 15, 1);
        sampling.emplace_back(h, v);
        hMax = std::max(hMax, h);
        vMax = std::max(vMax, v);
    }
    uint64_t blocks = 0;
    for (const auto& [h, v] : sampling) {
        const uint64_t width = CeilDiv(frame.Width * static_cast<uint64_t>(h), hMax);
        const uint64_t height = CeilDiv(frame.Height * static_cast<uint64_t>(v), vMax);
        blocks += CeilDiv(width, 8) * CeilDiv(height, 8);
    }
    if (IsProgressiveFrame(marker)) {
        frame.CodingBytes = blocks * kCoefficientBlockBytes;
    }
    if (!IsArithmeticFrame(marker)) {
        frame.MinBytes = segment + CeilDiv(blocks, 8);
    }
    return frame;
}

// More scans than a frame's components and spectral bands can use come from a damaged or
// hostile file: each scan is a pass over the whole picture.
void CheckScans(TJpegLayout& layout) {
    if (layout.Frame && layout.Frame->Samples > 0 &&
        layout.Scans > JpegScanLimit(static_cast<int>(layout.Frame->Samples))) {
        layout.Frame->Damage = "it holds " + std::to_string(layout.Scans) +
                               " scans, more than its " + std::to_string(layout.Frame->Samples) +
                               " components can use";
    }
}

// The output pixels' bytes and the coefficients a progressive frame keeps.
uint64_t JpegPixelsAndCodingBytes(const TDeclaredPicture& frame, uint64_t pixels) {
    const uint64_t pixelBytes = SaturatingMul(pixels, kJpegDecodeBytesPerPixel);
    return pixelBytes + frame.CodingBytes < pixelBytes ? UINT64_MAX
                                                       : pixelBytes + frame.CodingBytes;
}

}  // namespace

int JpegScanLimit(int components) {
    return 3 * 64 * std::max(components, 1);
}

uint64_t JpegDecodeBytes(const TDeclaredPicture& frame, int denominator) {
    const uint64_t d = static_cast<uint64_t>(std::max(denominator, 1));
    return JpegPixelsAndCodingBytes(
        frame, SaturatingMul(CeilDiv(frame.Width, d), CeilDiv(frame.Height, d)));
}

uint64_t JpegDecodeBytesAtEighths(const TDeclaredPicture& frame, int eighths) {
    const uint64_t e = static_cast<uint64_t>(std::clamp(eighths, 1, 8));
    return JpegPixelsAndCodingBytes(frame,
                                    SaturatingMul(CeilDiv(SaturatingMul(frame.Width, e), 8),
                                                  CeilDiv(SaturatingMul(frame.Height, e), 8)));
}

std::optional<TJpegLayout> ReadJpegLayout(const TByteSource& source, uint64_t size,
                                          bool untilFirstScan) {
    Window w(source, size);
    TJpegLayout layout;
    const std::optional<int64_t> start = FindJpegStart(w);
    if (!start) {
        return std::nullopt;
    }
    layout.Start = static_cast<uint64_t>(*start);
    // How the walk ended: at the end of image, after the first scan's header, or at damage (a
    // marker missing where one must be, a length word below its own size) or the end of the data.
    enum class TWalkEnd { Damaged, EndOfImage, FirstScan } walkEnd = TWalkEnd::Damaged;
    const auto visit = [&](const TJpegMarker& m) -> std::optional<int64_t> {
        uint64_t pos = static_cast<uint64_t>(m.Position);
        if (!m.Code || *m.Code == kJpegSoi) {
            return std::nullopt;  // not a marker where one must be: the data is damaged here
        }
        const uint8_t marker = *m.Code;
        if (marker == kJpegEoi) {
            layout.End = pos + 2;
            walkEnd = TWalkEnd::EndOfImage;
            return std::nullopt;
        }
        if (IsJpegStandaloneMarker(marker)) {
            return m.End();
        }
        if (!m.Length || *m.Length < 2) {
            return std::nullopt;
        }
        const uint64_t length = *m.Length;
        if (IsJpegFrameMarker(marker) && !layout.Frame) {
            layout.Frame = FramePicture(w, pos, length, marker);
        }
        pos += 2 + length;
        if (marker != kJpegSos) {
            return static_cast<int64_t>(pos);
        }
        ++layout.Scans;
        if (layout.FirstScanEnd == 0 && pos <= w.Size()) {
            layout.FirstScanEnd = pos;
            if (untilFirstScan) {
                layout.End = pos;
                walkEnd = TWalkEnd::FirstScan;
                return std::nullopt;
            }
        }
        // Entropy-coded data: up to the next marker other than a stuffed zero or a restart.
        for (;;) {
            pos = w.FindFF(pos);
            const int next = w.At(pos + 1);
            if (next < 0) {
                pos = w.Size();
                break;
            }
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                pos += 2;
            } else if (next == 0xFF) {
                pos += 1;
            } else {
                break;
            }
        }
        return static_cast<int64_t>(pos);
    };
    ForEachJpegSegment(w, static_cast<int64_t>(layout.Start + 2), visit);
    switch (walkEnd) {
        case TWalkEnd::FirstScan:
            return layout;
        case TWalkEnd::EndOfImage:
            layout.HasEnd = true;
            break;
        case TWalkEnd::Damaged:
            layout.End = w.Size();
            break;
    }
    CheckScans(layout);
    return layout;
}

std::optional<TJpegLayout> ReadJpegLayout(std::span<const uint8_t> bytes, bool untilFirstScan) {
    const TByteSource source = [bytes](uint64_t offset, uint8_t* out, size_t size) -> size_t {
        if (offset >= bytes.size()) {
            return 0;
        }
        const size_t n = static_cast<size_t>(std::min<uint64_t>(size, bytes.size() - offset));
        std::memcpy(out, bytes.data() + offset, n);
        return n;
    };
    return ReadJpegLayout(source, bytes.size(), untilFirstScan);
}

}  // namespace kn
