/*
 * Turns an image's name into a file stem that forms one path element, then picks the first
 * "<stem>.jpg" or "<stem>_<n>.jpg" that a caller's predicate does not claim. SaveAllStem replaces
 * unsafe bytes, strips at most one listed extension and drops leading points. SaveAllFileName
 * builds candidate n and keeps the whole name within 255 bytes. FirstFreeSaveAllName counts n
 * upward from 0 through SaveAllFileName.
 */
#include "mainwindow/logic/SaveAllNames.h"

#include <cctype>

namespace kn {
namespace {

// Byte limit for the whole file name, suffix included.
constexpr size_t kMaxFileName = 255;
constexpr std::string_view kDefaultStem = "NotebookImage";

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
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so stepping back past them moves the
    // cut before the character that text[size] belongs to. Example: "aé" (61 C3 A9) cut to 2 finds
    // A9 at index 2, steps back to 1 and gives "a".
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    return text.substr(0, size);
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
    if (text.size() < end.size())
        return false;
    const std::string_view tail = text.substr(text.size() - end.size());
    for (size_t i = 0; i < end.size(); ++i) {
        // Bytes are compared after std::tolower, with each one cast to unsigned char first because
        // tolower takes only unsigned char values or EOF.
        if (std::tolower(static_cast<unsigned char>(tail[i])) !=
            std::tolower(static_cast<unsigned char>(end[i])))
            return false;
    }
    return true;
}

}  // namespace

std::string SaveAllStem(std::string_view name, const std::vector<std::string_view>& extensions) {
    std::string stem(name);
    for (char& c : stem) {
        if (IsUnsafe(c))
            c = '_';
    }
    for (std::string_view extension : extensions) {
        // Extensions are tried in list order and only the first match is removed, once:
        // "a.jpg.jpg" gives "a.jpg".
        if (EndsWithIgnoringCase(stem, extension)) {
            stem.resize(stem.size() - extension.size());
            break;
        }
    }
    // A leading point would hide the file; a name of points alone names nothing.
    const size_t first = stem.find_first_not_of('.');
    // npos means the stem is empty or made only of points, so all of it is erased; "..x" gives
    // "x".
    stem.erase(0, first == std::string::npos ? stem.size() : first);
    return stem.empty() ? std::string(kDefaultStem) : stem;
}

std::string SaveAllFileName(std::string_view stem, int n) {
    const std::string suffix = n == 0 ? ".jpg" : "_" + std::to_string(n) + ".jpg";
    // Example: n 2 gives the suffix "_2.jpg" of 6 bytes, so the stem is cut to at most 249 bytes.
    return std::string(CutAtCharacter(stem, kMaxFileName - suffix.size())) + suffix;
}

std::string FirstFreeSaveAllName(std::string_view stem,
                                 const std::function<bool(const std::string& name)>& taken) {
    // Candidates are tried in the order 0, 1, 2 and so on, so the plain name wins whenever it is
    // free.
    for (int n = 0;; ++n) {
        std::string name = SaveAllFileName(stem, n);
        if (!taken(name))
            return name;
    }
}

}  // namespace kn
