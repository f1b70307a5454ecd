#pragma once

#include <cstddef>
#include <cstdint>

namespace kn {

// Counts the bytes of the current line (the bytes between two CR or LF) across the pieces of an
// entry's data.
class LineMeter {
public:
    // limit 0 or less: any length.
    explicit LineMeter(int64_t limit) : limit_(limit) {}
    // False when a line of the piece runs past the limit.
    bool Take(const unsigned char* data, size_t size) {
        if (limit_ <= 0) {
            return true;
        }
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\r' || data[i] == '\n') {
                length_ = 0;
            } else if (++length_ > limit_) {
                return false;
            }
        }
        return true;
    }

private:
    int64_t limit_;
    int64_t length_ = 0;
};

}  // namespace kn
