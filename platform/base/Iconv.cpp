/*
 * Wraps one iconv descriptor: the constructor opens it or raises kn::Error, Convert runs a whole
 * string through it, growing the output buffer on demand, and the destructor closes it.
 */
#include "platform/base/Iconv.h"

#include <cerrno>

#include "platform/base/Error.h"

namespace kn {

IconvConverter::IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
        throw Error(std::string("The code page conversion from ") + from + " to " + to +
                    " is not available");
    }
}

IconvConverter::~IconvConverter() {
    iconv_close(cd_);
}

std::optional<std::string> IconvConverter::Convert(std::string_view input) {
    // Clears any shift state an earlier call left behind, so each input converts on its own.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::string out;
    out.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd_, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                const size_t used = out.size() - outLeft;
                // Doubling keeps the bytes already written. outPtr is rebuilt from the count of
                // used bytes because resize may move the buffer.
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = out.size() - used;
                continue;
            }
            return std::nullopt;  // EILSEQ or EINVAL: not convertible
        }
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace kn
