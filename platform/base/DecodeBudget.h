#pragma once

// The memory that decoding pictures may take, and the gate every decode passes through. A
// decode states from the file's headers the bytes it will hold (its pixels at the decoder's
// working depth, the buffers its coding needs, the frames it keeps); one that needs more than the
// budget is refused, and decodes run together only while their needs together fit the budget.

#include <cstdint>
#include <string>

#include "platform/base/Error.h"

namespace kn {

// A quarter of the physical memory, at most 2 GiB, unless set: by SetDecodeBudgetBytes or, when
// that was not called, by the environment variable KN_DECODE_BUDGET_MB (tests lower it).
uint64_t DecodeBudgetBytes();
// 0 returns to the default.
void SetDecodeBudgetBytes(uint64_t bytes);

// '"<name>" is too large to open here: it needs <N> MB.', N rounded up; NeedsText is its
// last part, "it needs <N> MB.".
std::string TooLargeToOpenMessage(const std::string& name, uint64_t bytes);
std::string NeedsText(uint64_t bytes);

// A decode refused for the memory it needs; what() is TooLargeToOpenMessage.
class TooLargeToOpen : public Error {
public:
    TooLargeToOpen(const std::string& name, uint64_t bytes)
        : Error(TooLargeToOpenMessage(name, bytes)), bytes_(bytes) {}
    uint64_t Bytes() const { return bytes_; }

private:
    uint64_t bytes_;
};

// Raises TooLargeToOpen when `bytes` is above the budget.
void CheckDecodeBudget(const std::string& name, uint64_t bytes);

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
