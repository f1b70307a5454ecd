#include "metadata/JpegExifReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "metadata/ExifBlock.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Error.h"

namespace kn {

namespace {

// One copy run: the input read from `pos` on, the output appended to.
class TExifReplacer {
public:
    TExifReplacer(std::span<const uint8_t> in, std::vector<uint8_t>& out, TImageParams& params)
        : in_(in), out_(out), params_(params) {}

    bool Run() {
        while (!bad_ && pos_ < in_.size()) {
            const uint8_t b = in_[pos_++];
            if (b != 0xFF) {
                out_.push_back(b);
                continue;
            }
            // Fill bytes (FF FF ...) before a marker belong to it: they are copied with it and
            // dropped with a segment that is dropped.
            size_t fill = 0;
            while (pos_ < in_.size() && in_[pos_] == 0xFF) {
                ++fill;
                ++pos_;
            }
            if (pos_ >= in_.size()) {
                out_.insert(out_.end(), fill + 1, 0xFF);
                break;
            }
            const uint8_t m = in_[pos_++];
            if (m == 0xE1 && IsExifSegment()) {
                SkipSegment();
                WriteExifOnce();
                continue;
            }
            if (m < 0xC0 && m != 0x00 && m != 0x01) {
                bad_ = true;  // 02 to BF: not a marker; nothing of it is written
                break;
            }
            out_.insert(out_.end(), fill, 0xFF);
            if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
                Put(0xFF, m);
            } else if (m == 0xD9) {
                Put(0xFF, m);
                out_.insert(out_.end(), in_.begin() + pos_, in_.end());
                pos_ = in_.size();
            } else {
                CopySegment(m);
                if (m == 0xE0 || m == 0xE1) {
                    WriteExifOnce();
                }
            }
        }
        return !bad_ && exifWritten_;
    }

private:
    void Put(uint8_t a, uint8_t b) {
        out_.push_back(a);
        out_.push_back(b);
    }

    size_t Left() const { return in_.size() - pos_; }

    // A segment that runs past the end of the data marks a damaged file, like a bad marker:
    // copied on, it would swallow whatever is written after it, the new EXIF segment included.
    bool SegmentFits() {
        if (Left() < 2) {
            bad_ = true;
            return false;
        }
        const size_t length = size_t{in_[pos_]} << 8 | in_[pos_ + 1];
        if (length > 2 && length - 2 > Left() - 2) {
            bad_ = true;
            return false;
        }
        return true;
    }

    // The segment behind the length word at the position (the word counts itself).
    void CopySegment(uint8_t marker) {
        if (!SegmentFits()) {
            return;
        }
        Put(0xFF, marker);
        const size_t length = size_t{in_[pos_]} << 8 | in_[pos_ + 1];
        const size_t total = std::max<size_t>(length, 2);
        out_.insert(out_.end(), in_.begin() + pos_, in_.begin() + pos_ + total);
        pos_ += total;
    }

    void SkipSegment() {
        if (!SegmentFits()) {
            return;
        }
        const size_t length = size_t{in_[pos_]} << 8 | in_[pos_ + 1];
        pos_ += std::max<size_t>(length, 2);
    }

    // Only the segment's own bytes count: a length word below 6 cannot hold "Exif".
    bool IsExifSegment() const {
        return Left() >= 6 && (size_t{in_[pos_]} << 8 | in_[pos_ + 1]) >= 6 &&
               std::memcmp(in_.data() + pos_ + 2, "Exif", 4) == 0;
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

    std::span<const uint8_t> in_;
    std::vector<uint8_t>& out_;
    TImageParams& params_;
    size_t pos_ = 0;
    bool bad_ = false;
    bool exifWritten_ = false;
};

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ThrowSystemError("Cannot open", path, errno);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ThrowSystemError("Cannot read", path, errno);
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

}  // namespace

bool ReplaceJpegStreamExif(std::span<const uint8_t> input, std::vector<uint8_t>& output,
                           TImageParams& params) {
    output.reserve(output.size() + input.size() + 1024);
    return TExifReplacer(input, output, params).Run();
}

bool ReplaceJpegFileExif(const std::string& path, TImageParams& params) {
    const std::vector<uint8_t> input = ReadWholeFile(path);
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
