#include "metadata/JpegExifReplace.h"

#include <cstring>

#include "metadata/ByteSpanReader.h"
#include "metadata/ExifBlock.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Error.h"
#include "platform/base/WholeFile.h"
#include "platform/probe/JpegMarkers.h"

namespace kn {

namespace {

// One copy run: the input walked from its start, the output appended to.
class TExifReplacer {
public:
    TExifReplacer(std::span<const uint8_t> in, std::vector<uint8_t>& out, TImageParams& params)
        : bytes_(in), in_(in), out_(out), params_(params) {}

    // Every byte is walked, the entropy-coded data too, since everything but the EXIF segment is
    // copied: a stuffed zero (FF 00) passes as a marker of its own.
    bool Run() {
        ForEachJpegSegment(
            in_, 0,
            [this](const TJpegMarker& m) -> std::optional<int64_t> {
                const auto size = static_cast<int64_t>(bytes_.size());
                if (m.Position >= size) {
                    return std::nullopt;
                }
                const int64_t next = in_.U8(m.Position) == 0xFF ? Marker(m) : CopyRun(m.Position);
                if (bad_ || next >= size) {
                    return std::nullopt;
                }
                return next;
            },
            TJpegWalk::Exact);
        return !bad_ && exifWritten_;
    }

private:
    // Entropy-coded data and any bytes between segments are copied as they stand, up to the next
    // FF; returns where it stands.
    int64_t CopyRun(int64_t pos) {
        const auto size = static_cast<int64_t>(bytes_.size());
        const auto* from = bytes_.data() + pos;
        const auto* ff = static_cast<const uint8_t*>(std::memchr(from, 0xFF, size - pos));
        const int64_t run = ff != nullptr ? ff - from : size - pos;
        out_.insert(out_.end(), from, from + run);
        return pos + run;
    }

    // Acts on the marker read where an FF stands; returns where the walk goes on. Fill bytes
    // (FF FF ...) before a marker belong to it: they are copied with it and dropped with a
    // segment that is dropped.
    int64_t Marker(const TJpegMarker& m) {
        const auto fill = static_cast<size_t>(m.Fill);
        if (!m.Code) {
            out_.insert(out_.end(), fill + 1, 0xFF);  // the data ends in fill bytes
            return static_cast<int64_t>(bytes_.size());
        }
        const uint8_t code = *m.Code;
        if (code == 0xE1 && IsExifSegment(m)) {
            // Copied on, a segment that runs past the end would swallow whatever is written after
            // it, the new EXIF segment included: such a file is damaged, like one with a bad
            // marker.
            bad_ = !m.Fits;
            WriteExifOnce();
            return m.End();
        }
        if (code < 0xC0 && code != 0x00 && code != 0x01) {
            bad_ = true;  // 02 to BF: not a marker; nothing of it is written
            return m.Position;
        }
        out_.insert(out_.end(), fill, 0xFF);
        if (code == 0x00 || IsJpegStandaloneMarker(code) || code == kJpegSoi) {
            Put(0xFF, code);
            return m.Position + 2;
        }
        if (code == kJpegEoi) {
            Put(0xFF, code);
            out_.insert(out_.end(), bytes_.begin() + m.Position + 2, bytes_.end());
            return static_cast<int64_t>(bytes_.size());
        }
        if (m.Fits) {
            const std::span<const uint8_t> segment = *in_.Slice(m.Position, m.End() - m.Position);
            out_.insert(out_.end(), segment.begin(), segment.end());
        } else {
            bad_ = true;
        }
        if (code == 0xE0 || code == 0xE1) {
            WriteExifOnce();
        }
        return m.End();
    }

    void Put(uint8_t a, uint8_t b) {
        out_.push_back(a);
        out_.push_back(b);
    }

    // Only the segment's own bytes count: a length word below 6 cannot hold "Exif".
    bool IsExifSegment(const TJpegMarker& m) const {
        const auto signature = in_.Slice(m.PayloadPosition(), 4);
        return m.Length && *m.Length >= 6 && signature &&
               std::memcmp(signature->data(), "Exif", 4) == 0;
    }

    void WriteExifOnce() {
        if (exifWritten_) {
            return;
        }
        std::vector<uint8_t> block;
        if (!BuildExifBlock(params_, block, true)) {
            throw Error("The EXIF data is too large for a JPEG segment even without its thumbnail");
        }
        Put(0xFF, 0xE1);
        const size_t length = block.size() + 2;
        Put(static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length));
        out_.insert(out_.end(), block.begin(), block.end());
        exifWritten_ = true;
    }

    std::span<const uint8_t> bytes_;
    ByteSpanReader in_;
    std::vector<uint8_t>& out_;
    TImageParams& params_;
    bool bad_ = false;
    bool exifWritten_ = false;
};

}  // namespace

bool ReplaceJpegStreamExif(std::span<const uint8_t> input, std::vector<uint8_t>& output,
                           TImageParams& params) {
    output.reserve(output.size() + input.size() + 1024);
    return TExifReplacer(input, output, params).Run();
}

bool ReplaceJpegFileExif(const std::string& path, TImageParams& params) {
    const std::vector<uint8_t> input = ReadWholeFile(path, kNoFileSizeCap, {});
    std::vector<uint8_t> output;
    bool ok = false;
    try {
        ok = ReplaceJpegStreamExif(input, output, params);
    } catch (const Error& e) {
        throw Error("Cannot replace the EXIF data of \"" + path + "\": " + e.what());
    }
    if (!ok) {
        return false;
    }
    AtomicFile file(path);
    file.Write(output.data(), output.size());
    file.Commit();
    return true;
}

}  // namespace kn
