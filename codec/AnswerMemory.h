#pragma once

// The memory a decode helper answers into: a memfd this program makes and sizes for the answer
// (its pages cost nothing until the helper writes them), then maps once the answer came. Big
// pictures are mapped alone and handed out as images that refer to the memfd's pages, so their
// pixels are never copied; small ones are copied out. What is not handed out is given back to
// the system when the object goes.

#include <QImage>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "codec/DecodeWire.h"
#include "platform/base/UniqueFd.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

class TAnswerMemory {
public:
    // Raises kn::Error when no memfd of that size can be made.
    explicit TAnswerMemory(uint64_t capacity);
    ~TAnswerMemory();
    TAnswerMemory(const TAnswerMemory&) = delete;
    TAnswerMemory& operator=(const TAnswerMemory&) = delete;

    int Fd() const { return fd_.Get(); }
    uint64_t Capacity() const { return capacity_; }

    // After the answer: the memfd is cut to `used` bytes, its size sealed (so nothing can pull
    // its pages from under a mapping), and those bytes mapped read-only. Raises kn::Error.
    std::span<const uint8_t> Map(uint64_t used);

    // A picture of the answer (checked by CheckWireAnswer). Image: mapped alone when it is big
    // (the mapping goes with the last copy of the image), else copied. Bitmap: copied.
    QImage Image(const TWirePicture& picture);
    TImageBitmap Bitmap(const TWirePicture& picture) const;

private:
    UniqueFd fd_;
    uint64_t capacity_ = 0;
    const uint8_t* mapped_ = nullptr;
    uint64_t used_ = 0;
    // The ranges of the memfd that images refer to: the others are freed at the end.
    std::vector<std::pair<uint64_t, uint64_t>> kept_;
};

}  // namespace kn
