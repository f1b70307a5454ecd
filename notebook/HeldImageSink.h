#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "metadata/ByteSink.h"
#include "platform/base/AtomicFile.h"

namespace kn {

// The bytes of one image as a save writes them, on their way into the compressor: held in memory
// up to a limit, and moved into a file (staged in the save's private folder, not flushed to the
// disk) once they grow past it, so that a huge image does not take its size in memory.
class HeldImageSink : public TByteSink {
public:
    // buffer: room to reuse for the bytes; spillPath: the file they move to past memoryLimit.
    HeldImageSink(std::vector<unsigned char> buffer, size_t memoryLimit, std::string spillPath);
    void Write(const uint8_t* data, size_t length) override;

    // Whether the bytes went into the file at the spill path.
    bool Spilled() const { return file_.has_value(); }
    // The bytes, when they were held in memory.
    std::vector<unsigned char> TakeBytes() { return std::move(bytes_); }
    // Names the file at the spill path, when the bytes went there.
    void CloseFile();

private:
    std::vector<unsigned char> bytes_;
    size_t memoryLimit_;
    std::string spillPath_;
    std::optional<AtomicFile> file_;
};

}  // namespace kn
