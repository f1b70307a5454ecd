#include "metadata/CharsetDetection.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string_view>

namespace kn {

namespace {

struct DetectorClose {
    void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

// The family a match of the detector belongs to; none for the others (double-byte sets, UTF-16,
// Greek, Hebrew, Arabic), which the two code pages cannot read either.
std::optional<TSingleByteCodePage> FamilyOf(std::string_view name) {
    constexpr std::string_view western[] = {"ISO-8859-1",   "windows-1252", "ISO-8859-2",
                                            "windows-1250", "ISO-8859-9",   "windows-1254"};
    constexpr std::string_view cyrillic[] = {"windows-1251", "ISO-8859-5", "KOI8-R"};
    if (std::find(std::begin(western), std::end(western), name) != std::end(western)) {
        return TSingleByteCodePage::Windows1252;
    }
    if (std::find(std::begin(cyrillic), std::end(cyrillic), name) != std::end(cyrillic)) {
        return TSingleByteCodePage::Windows1251;
    }
    return std::nullopt;
}

}  // namespace

TSingleByteCodePage DetectSingleByteCodePage(std::string_view bytes) {
    constexpr TSingleByteCodePage kUndecided = TSingleByteCodePage::Windows1251;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, DetectorClose> detector(ucsdet_open(&status));
    if (U_FAILURE(status) || !detector) {
        return kUndecided;
    }
    // The detector reads the text where it stands; it has seen enough long before 2 GiB.
    const auto length = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
    ucsdet_setText(detector.get(), bytes.data(), length, &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status) || matches == nullptr) {
        return kUndecided;
    }
    // The matches come most confident first.
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode nameStatus = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &nameStatus);
        if (U_FAILURE(nameStatus) || name == nullptr) {
            continue;
        }
        if (const std::optional<TSingleByteCodePage> family = FamilyOf(name)) {
            return *family;
        }
    }
    return kUndecided;
}

}  // namespace kn
