#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace kn {

// Lists kept parallel to the strip (the notes) follow every move and removal of its images.

// Moves one entry as the views move their image: taken out at `from` and put back at `to`, or
// at the end when `to` is past the last. Returns the entry's new index, or -1 (nothing changed)
// when `from` names no entry.
template <class T>
int MoveListEntry(std::vector<T>& list, int from, int to) {
    if (from < 0 || static_cast<size_t>(from) >= list.size())
        return -1;
    T entry = std::move(list[from]);
    list.erase(list.begin() + from);
    const size_t at = to < 0 ? 0 : std::min(static_cast<size_t>(to), list.size());
    list.insert(list.begin() + at, std::move(entry));
    return static_cast<int>(at);
}

// Removes the entry at `index`; false (nothing changed) when it names no entry.
template <class T>
bool RemoveListEntry(std::vector<T>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return false;
    list.erase(list.begin() + index);
    return true;
}

// The image selected after image `removed` was taken out of a strip that now holds `count`:
// the one that followed it, now at the same index, or the new last one; -1 when none is left.
inline int SelectionAfterRemove(int removed, int count) {
    if (count <= 0)
        return -1;
    return std::clamp(removed, 0, count - 1);
}

// The top caption of the thumbnail at a 0-based position: "Frame 1" for the first. Every
// renumbering of the strip writes these.
inline std::string FrameCaption(int index) {
    return "Frame " + std::to_string(index + 1);
}

}  // namespace kn
