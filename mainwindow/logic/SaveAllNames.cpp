#include "mainwindow/logic/SaveAllNames.h"

namespace kn {
namespace {

constexpr size_t kMaxFileName = 255;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsUnsafe(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return IsSeparator(c) || byte < 0x20 || byte == 0x7F;
}

// The longest start of `text` of at most `size` bytes that ends between two UTF-8 characters.
std::string_view CutAtCharacter(std::string_view text, size_t size) {
    if (text.size() <= size)
        return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    return text.substr(0, size);
}

}  // namespace

std::string SaveAllStem(std::string_view name) {
    if (name.empty())
        return "NotebookImage";
    const size_t point = name.find_last_of('.');
    if (point != std::string_view::npos) {
        bool separatorAfter = false;
        for (char c : name.substr(point))
            separatorAfter = separatorAfter || IsSeparator(c);
        if (!separatorAfter)
            name = name.substr(0, point);
    }
    std::string stem(name);
    for (char& c : stem) {
        if (IsUnsafe(c))
            c = '_';
    }
    return stem;
}

std::string SaveAllFileName(std::string_view stem, int n) {
    const std::string suffix = n == 0 ? ".jpg" : "_" + std::to_string(n) + ".jpg";
    return std::string(CutAtCharacter(stem, kMaxFileName - suffix.size())) + suffix;
}

std::string FirstFreeSaveAllName(std::string_view stem,
                                 const std::function<bool(const std::string& name)>& taken) {
    for (int n = 0;; ++n) {
        std::string name = SaveAllFileName(stem, n);
        if (!taken(name))
            return name;
    }
}

}  // namespace kn
