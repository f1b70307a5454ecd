/*
 * Holds the decode helper's answer in a sealed memfd. The constructor sizes it to capacity; Map
 * then shrinks it to the bytes used, seals its size and maps it read-only; Image and Bitmap read
 * pictures at their offsets. Pictures under 1 MiB are copied out, while larger ones get a mapping
 * of their own that the QImage releases through Unmap and whose range is recorded in kept_. The
 * destructor drops the whole mapping and punches holes over every byte range that no image still
 * maps.
 */
#include "codec/AnswerMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/Error.h"

namespace kn {
namespace {

// Pictures this small are copied: a mapping of their own would cost more than their bytes.
constexpr uint64_t kMappedFrom = uint64_t{1} << 20;

struct Mapping {
    void* address;
    size_t length;
};

// QImage's cleanup function, called once the image and every copy sharing its data are gone; it
// unmaps the range and frees the Mapping record.
void Unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

QImage::Format QtFormatOf(const TWirePicture& picture) {
    // 4 channels are read as RGBA and any other count as RGB.
    return picture.Channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
}

}  // namespace

TAnswerMemory::TAnswerMemory(uint64_t capacity) : capacity_(capacity) {
    // MFD_ALLOW_SEALING is needed for the seals Map adds later.
    fd_.Reset(memfd_create("kelvonotebook-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd_.Valid())
        ThrowSystemError("Cannot make memory for a decoded picture", "memfd", errno);
    if (ftruncate(fd_.Get(), static_cast<off_t>(capacity)) != 0)
        ThrowSystemError("Cannot make memory for a decoded picture", "memfd", errno);
}

TAnswerMemory::~TAnswerMemory() {
    if (mapped_ != nullptr)
        munmap(const_cast<uint8_t*>(mapped_), used_);
    // The pages the images do not refer to go back now; the memfd itself goes with the last
    // mapping.
    std::sort(kept_.begin(), kept_.end());
    uint64_t from = 0;
    // A sentinel range at used_ closes the last gap. With kept [4096, 8192) and used_ 12288, holes
    // are punched over [0, 4096) and [8192, 12288); max keeps overlapping ranges from punching
    // twice.
    kept_.emplace_back(used_, used_);
    for (const auto& [start, end] : kept_) {
        if (start > from)
            fallocate(fd_.Get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                      static_cast<off_t>(from), static_cast<off_t>(start - from));
        from = std::max(from, end);
    }
}

std::span<const uint8_t> TAnswerMemory::Map(uint64_t used) {
    if (used > capacity_)
        throw Error("The decode helper answered with more than the memory it was given");
    // Shrinks to used first and then seals, so the size can no longer change while pictures are
    // mapped; F_SEAL_SEAL also blocks any further seals.
    if (ftruncate(fd_.Get(), static_cast<off_t>(used)) != 0 ||
        fcntl(fd_.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        ThrowSystemError("Cannot hold a decoded picture", "memfd", errno);
    struct stat st {};
    // The size is checked again after sealing, so it matches what gets mapped.
    if (fstat(fd_.Get(), &st) != 0 || static_cast<uint64_t>(st.st_size) != used)
        throw Error("The decode helper's answer changed its size");
    used_ = used;
    if (used == 0)
        return {};
    void* address = mmap(nullptr, used, PROT_READ, MAP_SHARED, fd_.Get(), 0);
    if (address == MAP_FAILED) {
        used_ = 0;
        ThrowSystemError("Cannot map a decoded picture", "memfd", errno);
    }
    mapped_ = static_cast<const uint8_t*>(address);
    return {mapped_, used};
}

QImage TAnswerMemory::Image(const TWirePicture& picture) {
    const uint64_t bytes = WirePixelBytes(picture);
    const int width = static_cast<int>(picture.Width);
    const int height = static_cast<int>(picture.Height);
    // Rows are packed with no padding: a 1000-pixel RGB row is 3000 bytes.
    const qsizetype rowBytes = qsizetype(picture.Width) * picture.Channels;
    if (bytes < kMappedFrom) {
        QImage copy(width, height, QtFormatOf(picture));
        if (copy.isNull())
            throw Error("Not enough memory for a picture of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels");
        for (int y = 0; y < height; ++y)
            std::memcpy(copy.scanLine(y), mapped_ + picture.Offset + uint64_t(y) * rowBytes,
                        static_cast<size_t>(rowBytes));
        return copy;
    }
    void* address =
        mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd_.Get(), static_cast<off_t>(picture.Offset));
    if (address == MAP_FAILED)
        ThrowSystemError("Cannot map a decoded picture", "memfd", errno);
    auto* mapping = new Mapping{address, static_cast<size_t>(bytes)};
    // The recorded range keeps these pages out of the destructor's hole punching while this QImage
    // uses them.
    kept_.emplace_back(picture.Offset, WireNextOffset(picture.Offset, bytes));
    return QImage(static_cast<const uchar*>(address), width, height, rowBytes, QtFormatOf(picture),
                  Unmap, mapping);
}

TImageBitmap TAnswerMemory::Bitmap(const TWirePicture& picture) const {
    TImageBitmap bitmap(static_cast<int>(picture.Width), static_cast<int>(picture.Height),
                        picture.Channels == 4 ? TPixelFormat::Rgba32 : TPixelFormat::Rgb24);
    // Bitmap always copies, whatever the size, and reads from mapped_, so Map must have been
    // called first.
    std::memcpy(bitmap.Data(), mapped_ + picture.Offset, bitmap.SizeBytes());
    return bitmap;
}

}  // namespace kn
