/*
 * Holds an image's bytes in the reused buffer until a piece would push them past memoryLimit. At
 * that point the bytes held so far are written into an AtomicFile at spillPath, and every later
 * piece goes there too.
 */
#include "notebook/HeldImageSink.h"

namespace kn {

HeldImageSink::HeldImageSink(std::vector<unsigned char> buffer, size_t memoryLimit,
                             std::string spillPath)
    : bytes_(std::move(buffer)), memoryLimit_(memoryLimit), spillPath_(std::move(spillPath)) {
    // clear keeps the buffer's capacity for reuse while dropping its old bytes.
    bytes_.clear();
}

void HeldImageSink::Write(const uint8_t* data, size_t length) {
    // bytes_ never exceeds memoryLimit_ here, so the subtraction cannot wrap. For example, with a
    // limit of 10, 8 bytes held and a 3-byte piece, 3 > 2 and the bytes spill.
    if (!file_ && length <= memoryLimit_ - bytes_.size()) {
        bytes_.insert(bytes_.end(), data, data + length);
        return;
    }
    if (!file_) {
        file_.emplace(spillPath_);
        file_->Write(bytes_.data(), bytes_.size());
        // Assigning an empty vector frees the memory, which clear would keep.
        bytes_ = {};
    }
    file_->Write(data, length);
}

void HeldImageSink::CloseFile() {
    if (file_) {
        // Packed and deleted moments later.
        file_->CommitStaged();
    }
}

}  // namespace kn
