/*
 * Converts between an image number n and its entry name "<n>_Image.jpg" in the image pack, and
 * back again only for names written exactly as ImageEntryName writes them.
 */
#include "notebook/NotebookFiles.h"

namespace kn {

namespace {
constexpr std::string_view kImageSuffix = "_Image.jpg";
// Nine digits keep every accepted number inside an int.
constexpr size_t kMaxDigits = 9;
}  // namespace

std::string ImageEntryName(int n) {
    return std::to_string(n) + std::string(kImageSuffix);
}

std::optional<int> ImageEntryNumber(std::string_view name) {
    if (name.size() <= kImageSuffix.size() || !name.ends_with(kImageSuffix)) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(0, name.size() - kImageSuffix.size());
    // A leading zero is refused so each number has one spelling: "012_Image.jpg" and "0_Image.jpg"
    // give nullopt, while "12_Image.jpg" gives 12.
    if (digits.size() > kMaxDigits || digits.front() == '0') {
        return std::nullopt;
    }
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace kn
