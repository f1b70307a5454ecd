#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kn {

// One line of a mount table (/proc/self/mounts): the mounted source, the folder it is mounted on
// and the file-system type, with the table's octal escapes ("\040" for a space) undone.
struct TMountEntry {
    std::string Source;
    std::string Folder;
    std::string Type;
};

// The entries of a mount table's text. Lines with fewer than three fields are skipped.
std::vector<TMountEntry> ParseMountTable(std::string_view text);

// True for a mount that a user would call a volume: a block device (not a loop device) or a
// network share, mounted somewhere other than the root and the system's own folders.
bool IsUserVolume(const TMountEntry& entry);

// The folders of the user volumes of /proc/self/mounts, in table order, each once. Empty when the
// table cannot be read.
std::vector<std::string> MountedVolumeFolders();

}  // namespace kn
