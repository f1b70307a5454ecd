#pragma once

// The memory that decoding pictures may take, and the gate every decode passes through. A
// decode states from the file's headers the bytes it will hold (its pixels at the decoder's
// working depth, the buffers its coding needs, the frames it keeps); one that needs more than the
// budget is refused, and decodes run together only while their needs together fit the budget.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/Error.h"

namespace kn {

// A quarter of the physical memory, at most 2 GiB, unless set: by SetDecodeBudgetBytes or, when
// that was not called, by the environment variable KN_DECODE_BUDGET_MB (tests lower it).
uint64_t DecodeBudgetBytes();
// 0 returns to the default.
void SetDecodeBudgetBytes(uint64_t bytes);

// A picture that will not be opened: why, in the words that follow its name. The message is
// '"<name>" ' and the tail; an opened notebook's image names the notebook and the image instead
// ('Cannot open notebook "Trip.kvb": image 3 ' and the tail).
class PictureRefused : public Error {
public:
    PictureRefused(const std::string& name, std::string tail)
        : Error("\"" + name + "\" " + tail), tail_(std::move(tail)) {}
    const std::string& Tail() const { return tail_; }

private:
    std::string tail_;
};

// "it needs <N> MB.", N rounded up; "it needs more than <N> MB." for a decode that ran out of
// the <N> MB it was given.
std::string NeedsText(uint64_t bytes, bool beyond = false);

// A decode refused for the memory it needs: '"<name>" is too large to open here: it needs
// <N> MB.' (or "more than <N> MB." when the decode ran out of them).
class TooLargeToOpen : public PictureRefused {
public:
    TooLargeToOpen(const std::string& name, uint64_t bytes, bool beyond = false)
        : PictureRefused(name, "is too large to open here: " + NeedsText(bytes, beyond)),
          bytes_(bytes) {}
    uint64_t Bytes() const { return bytes_; }

private:
    uint64_t bytes_;
};

// Raises TooLargeToOpen when `bytes` is above the budget.
void CheckDecodeBudget(const std::string& name, uint64_t bytes);

// The time a decode of `pixels` pixels may take before it is given up: 10 s for each 100
// million pixels and 10 s at least, times the time scale (1 unless set; tests shrink it).
double DecodeSecondsAllowed(uint64_t pixels);
// 0 returns to 1.
void SetDecodeTimeScale(double scale);

// A decode given up for the time it took: '"<name>" took too long to open.'
class TookTooLong : public PictureRefused {
public:
    explicit TookTooLong(const std::string& name)
        : PictureRefused(name, "took too long to open.") {}
};

// A file its decoder could not make a picture of: '"<name>" is damaged or not a <kind> file.'
class DamagedPicture : public PictureRefused {
public:
    DamagedPicture(const std::string& name, const std::string& kind)
        : PictureRefused(name, "is damaged or not a " + kind + " file.") {}
};

// Holds a decode's stated bytes against the budget while it lives. Construction waits until the
// decodes already admitted leave room for it; a decode that needs more than half the budget
// runs alone. A decode that needs nothing (its format states no size) is admitted at once, and
// so is one made by a thread that holds an admission already (its bytes belong to that one).
class DecodeAdmission {
public:
    explicit DecodeAdmission(uint64_t bytes);
    ~DecodeAdmission();
    DecodeAdmission(const DecodeAdmission&) = delete;
    DecodeAdmission& operator=(const DecodeAdmission&) = delete;

private:
    uint64_t bytes_;
};

// The bytes held by the decodes admitted now (for tests).
uint64_t AdmittedDecodeBytes();

}  // namespace kn
