/*
 * Reads the kernel's mount table and picks out the mounts a user would see as volumes.
 * ParseMountTable splits the text into lines and blank-separated fields and keeps the first three,
 * with octal escapes undone. IsUserVolume judges one entry by its source, type and mount folder.
 * MountedVolumeFolders reads /proc/self/mounts whole on every call and collects the folders that
 * pass, dropping repeats.
 */
#include "platform/base/Mounts.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace kn {
namespace {

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The kernel writes space, tab, newline and backslash in a field as a backslash and three octal
// digits; anything else after a backslash is kept as it stands.
std::string Unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash counts only when three octal digits follow inside the field. For example,
        // "\040" gives 0*64 + 4*8 + 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
            IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits reach 0777 (511). Values past 255, and "\000", are not decoded:
            // the backslash is copied and the digits follow as plain text.
            if (value > 0 && value < 256) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    // Runs of spaces and tabs form one separator, so leading, trailing or doubled blanks make no
    // empty fields.
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
        if (at > start)
            fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsAtOrUnder(std::string_view folder, std::string_view top) {
    // The character after top must be "/": "/runx" is not under "/run", while "/run/user" is.
    return folder == top ||
           (StartsWith(folder, top) && folder.size() > top.size() && folder[top.size()] == '/');
}

}  // namespace

std::vector<TMountEntry> ParseMountTable(std::string_view text) {
    std::vector<TMountEntry> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::vector<std::string_view> fields = SplitFields(text.substr(start, end - start));
        if (fields.size() >= 3)
            entries.push_back({Unescape(fields[0]), Unescape(fields[1]), Unescape(fields[2])});
        // Steps past the newline. A last line without one ends the loop, because end then equals
        // the text's size.
        start = end + 1;
    }
    return entries;
}

bool IsUserVolume(const TMountEntry& entry) {
    static constexpr std::array<std::string_view, 6> kNetworkTypes = {"nfs",  "nfs4",       "cifs",
                                                                      "smb3", "fuse.sshfs", "9p"};
    const bool blockDevice =
        StartsWith(entry.Source, "/dev/") && !StartsWith(entry.Source, "/dev/loop");
    const bool network =
        std::find(kNetworkTypes.begin(), kNetworkTypes.end(), entry.Type) != kNetworkTypes.end();
    if (!blockDevice && !network)
        return false;
    if (entry.Folder.empty() || entry.Folder[0] != '/' || entry.Folder == "/")
        return false;
    // The system's own folders are no volumes of the user's; removable media appear under
    // /run/media, which stays.
    if (IsAtOrUnder(entry.Folder, "/run/media"))
        return true;
    // Checked only after /run/media has been accepted, since "/run" in this list would otherwise
    // exclude removable media.
    static constexpr std::array<std::string_view, 10> kSystemFolders = {
        "/boot", "/efi", "/etc", "/proc", "/sys", "/dev", "/run", "/usr", "/var", "/snap"};
    return std::none_of(kSystemFolders.begin(), kSystemFolders.end(),
                        [&](std::string_view top) { return IsAtOrUnder(entry.Folder, top); });
}

std::vector<std::string> MountedVolumeFolders() {
    // An unopenable table yields an empty list rather than an error.
    std::ifstream in("/proc/self/mounts");
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> folders;
    for (const TMountEntry& entry : ParseMountTable(text.str())) {
        // The linear search for repeats keeps table order, so a folder with several mounts stacked
        // on it appears once, at its first place.
        if (IsUserVolume(entry) &&
            std::find(folders.begin(), folders.end(), entry.Folder) == folders.end())
            folders.push_back(entry.Folder);
    }
    return folders;
}

}  // namespace kn
