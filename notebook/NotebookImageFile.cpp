/*
 * Reads and writes the JPEG files of a notebook through file descriptors, in 1 MiB pieces.
 * ReadNotebookJpeg checks a staged image step by step: layout, frame, pixel count and declared
 * bytes, then a header-only parse of the metadata, and last a checksum digest. WriteFrom holds
 * only the bytes up to the first scan, and either copies them as they are or rebuilds their
 * segments from the record; it then streams the rest of the file unchanged. The public writers
 * differ only in whether keeping the original bytes is allowed.
 */
#include "notebook/NotebookImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "metadata/ByteSink.h"
#include "metadata/JpegMetadataUnchanged.h"
#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
#include "metadata/ProgressRecord.h"
#include "notebook/NotebookOpen.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"
#include "platform/probe/JpegLayout.h"

namespace kn {
namespace {

// A 1 MiB piece, used for the digest, the comparison and the copying.
constexpr size_t kCopyPiece = size_t{1} << 20;

// size comes from fstat at open; no regular-file check is made here.
struct OpenFile {
    UniqueFd fd;
    uint64_t size = 0;
};

OpenFile OpenForReading(const std::string& path) {
    OpenFile file{UniqueFd(open(path.c_str(), O_RDONLY | O_CLOEXEC)), 0};
    if (!file.fd.Valid()) {
        ThrowSystemError("Cannot open", path, errno);
    }
    struct stat st;
    if (fstat(file.fd.Get(), &st) != 0) {
        ThrowSystemError("Cannot read", path, errno);
    }
    file.size = static_cast<uint64_t>(st.st_size);
    return file;
}

// Reads up to size bytes at offset; fewer only at the end of the file.
size_t ReadAt(int fd, uint64_t offset, uint8_t* out, size_t size, const std::string& path) {
    // ReadFullyAt returns a count or a negative value on error; only the negative case throws.
    const ssize_t n = ReadFullyAt(fd, out, size, offset);
    if (n < 0) {
        ThrowSystemError("Cannot read", path, errno);
    }
    return static_cast<size_t>(n);
}

TJpegLayout LayoutOf(const OpenFile& file, const std::string& path) {
    const int fd = file.fd.Get();
    // Adapts the descriptor to the callback form ReadJpegLayout reads through; a layout of nullopt
    // is reported to the user as not a JPEG.
    const TByteSource source = [fd, &path](uint64_t offset, uint8_t* out, size_t size) {
        return ReadAt(fd, offset, out, size, path);
    };
    const std::optional<TJpegLayout> layout = ReadJpegLayout(source, file.size);
    if (!layout) {
        throw NotebookImageDamaged("not a JPEG file");
    }
    return *layout;
}

// The two checksums of the first `length` bytes, read in pieces.
uint64_t DigestOf(const OpenFile& file, uint64_t length, const std::string& path) {
    std::vector<uint8_t> piece(kCopyPiece);
    uint32_t crc = 0;
    uint32_t adler = 1;
    for (uint64_t offset = 0; offset < length;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), length - offset));
        const size_t n = ReadAt(file.fd.Get(), offset, piece.data(), want, path);
        // A file shorter than length just ends the loop, so the digest then covers only the bytes
        // present.
        if (n == 0)
            break;
        crc = libdeflate_crc32(crc, piece.data(), n);
        adler = libdeflate_adler32(adler, piece.data(), n);
        offset += n;
    }
    // The CRC-32 takes the high 32 bits and the Adler-32 the low 32; the starting values 0 and 1
    // are the standard initial values of those checksums.
    return uint64_t{crc} << 32 | adler;
}

}  // namespace

TNotebookJpeg ReadNotebookJpeg(const std::string& path) {
    TNotebookJpeg jpeg;
    const OpenFile file = OpenForReading(path);
    const TJpegLayout layout = LayoutOf(file, path);
    jpeg.JpegLength = layout.End;
    if (!layout.Frame) {
        throw NotebookImageDamaged("it holds no picture");
    }
    const TDeclaredPicture& frame = *layout.Frame;
    if (frame.Width == 0 || frame.Height == 0) {
        throw NotebookImageDamaged("its picture has no pixels");
    }
    // SaturatingMul keeps the product of large dimensions from wrapping around to a small value
    // that would pass the cap.
    if (SaturatingMul(frame.Width, frame.Height) > static_cast<uint64_t>(kDefaultJpegPixelCap)) {
        throw NotebookImageDamaged("its picture is too large (" + std::to_string(frame.Width) +
                                   " x " + std::to_string(frame.Height) + " pixels)");
    }
    // Rejects a frame whose declared data could not fit in the layout.End bytes of JPEG data.
    if (const auto problem = DeclaredBytesProblem({frame}, layout.End)) {
        throw NotebookImageDamaged(*problem);
    }
    jpeg.Frame = frame;
    TProgressRecord progress;
    TJpegReadOptions headerOnly;
    headerOnly.ParamsOnly = true;
    // ParamsOnly reads just the header into *jpeg.Params; a decoder error is logged and replaced
    // by a reason meant for the user.
    const TJpegReadResult result = LoadJpegFile(path, nullptr, *jpeg.Params, progress, headerOnly);
    if (!result.Error.empty()) {
        LogLine(result.Error);
        throw NotebookImageDamaged("its picture cannot be decoded");
    }
    // The digest is computed only after every check has passed, and it covers exactly JpegLength
    // bytes, not any trailer.
    jpeg.Digest = DigestOf(file, layout.End, path);
    return jpeg;
}

bool SameJpegData(int first, int second, uint64_t length) {
    std::vector<uint8_t> a(kCopyPiece);
    std::vector<uint8_t> b(kCopyPiece);
    for (uint64_t offset = 0; offset < length;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(a.size(), length - offset));
        const ssize_t n = ReadFullyAt(first, a.data(), want, offset);
        const ssize_t m = ReadFullyAt(second, b.data(), want, offset);
        // Returns false on a read error, on reaching the end of either file before length, or on
        // counts or bytes that differ; a length of 0 gives true.
        if (n <= 0 || n != m || std::memcmp(a.data(), b.data(), static_cast<size_t>(n)) != 0)
            return false;
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

void RewriteJpegFileFrom(const std::string& source, const std::string& target,
                         TImageParams& params) {
    // The target is replaced only by Commit, which is never reached if the rewrite throws.
    TAtomicFileSink sink(target);
    RewriteJpegFileInto(source, sink, target, params);
    sink.Commit();
}

namespace {

// The file's JPEG data up to its first scan (the segments the record describes), then every
// byte behind them copied in pieces: as they are when the record's metadata is still the file's
// and `mayKeep` allows it, else with the segments up to the scan rewritten from the record.
void WriteFrom(const std::string& source, TByteSink& sink, const std::string& target,
               TImageParams& params, bool mayKeep) {
    const OpenFile file = OpenForReading(source);
    const std::optional<TJpegLayout> layout = [&] {
        const int fd = file.fd.Get();
        const TByteSource bytes = [fd, &source](uint64_t offset, uint8_t* out, size_t size) {
            return ReadAt(fd, offset, out, size, source);
        };
        return ReadJpegLayout(bytes, file.size, true);
    }();
    // A layout with no first scan counts as no image at all.
    if (!layout || layout->FirstScanEnd == 0) {
        throw Error("Cannot save \"" + target + "\": \"" + source + "\" holds no JPEG image");
    }
    std::vector<uint8_t> head(static_cast<size_t>(layout->FirstScanEnd));
    // The head was sized from the layout of this same descriptor, so a short read means the file
    // shrank after it was measured.
    if (ReadAt(file.fd.Get(), 0, head.data(), head.size(), source) != head.size()) {
        throw Error("Cannot read \"" + source + "\": it became shorter while it was read");
    }
    // Rebuild errors are rethrown with the target's name, so the message names the file being
    // saved.
    if (mayKeep && JpegMetadataUnchanged(params, head)) {
        sink.Write(head);
    } else {
        try {
            RewriteJpegSegments(head, params, sink);
        } catch (const Error& e) {
            throw Error("Cannot save \"" + target + "\": " + e.what());
        }
    }
    std::vector<uint8_t> piece(kCopyPiece);
    // Copies from the end of the head up to the size recorded at open: bytes appended later are
    // left out, and a file that shrank throws.
    for (uint64_t offset = head.size(); offset < file.size;) {
        const size_t n = ReadAt(file.fd.Get(), offset, piece.data(), piece.size(), source);
        if (n == 0) {
            throw Error("Cannot read \"" + source + "\": it became shorter while it was read");
        }
        sink.Write(piece.data(), n);
        offset += n;
    }
    // FileType is set only after every byte has been written.
    params.FileType = 3;
}

}  // namespace

void RewriteJpegFileInto(const std::string& source, TByteSink& sink, const std::string& target,
                         TImageParams& params) {
    WriteFrom(source, sink, target, params, false);
}

void WriteJpegFileInto(const std::string& source, TByteSink& sink, const std::string& target,
                       TImageParams& params) {
    WriteFrom(source, sink, target, params, true);
}

void WriteJpegBytesInto(std::span<const uint8_t> jpeg, TByteSink& sink, const std::string& target,
                        TImageParams& params) {
    // Unlike the file path, in-memory data may always be kept as it is while its metadata is
    // unchanged.
    if (JpegMetadataUnchanged(params, jpeg)) {
        sink.Write(jpeg);
        return;
    }
    try {
        RewriteJpegSegments(jpeg, params, sink);
    } catch (const Error& e) {
        throw Error("Cannot save \"" + target + "\": " + e.what());
    }
}

}  // namespace kn
