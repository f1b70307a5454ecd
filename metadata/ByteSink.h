#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/base/AtomicFile.h"

namespace kn {

// Where an encoder puts its bytes. Write raises kn::Error when the bytes cannot be taken; the
// encoder then stops and passes the error on.
class TByteSink {
public:
    virtual ~TByteSink() = default;
    virtual void Write(const uint8_t* data, size_t length) = 0;
    void Write(std::span<const uint8_t> data) { Write(data.data(), data.size()); }
};

// Appends to a byte vector.
class TVectorSink : public TByteSink {
public:
    explicit TVectorSink(std::vector<uint8_t>& out) : out_(out) {}
    void Write(const uint8_t* data, size_t length) override {
        out_.insert(out_.end(), data, data + length);
    }

private:
    std::vector<uint8_t>& out_;
};

// Writes into a temporary file beside `target`, renamed over it by Commit(); without Commit()
// the old file stays as it was. CommitNew() names it only where no file stands (AtomicFile).
class TAtomicFileSink : public TByteSink {
public:
    explicit TAtomicFileSink(std::string target) : file_(std::move(target)) {}
    void Write(const uint8_t* data, size_t length) override { file_.Write(data, length); }
    void Commit() { file_.Commit(); }
    // Commit() without waiting for the disk, for a file staged in a private folder.
    void CommitStaged() { file_.CommitStaged(); }
    bool CommitNew(const std::string& target) { return file_.CommitNew(target); }

private:
    AtomicFile file_;
};

}  // namespace kn
