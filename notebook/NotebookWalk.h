#pragma once

// One pass through a notebook file that inflates each of its entries once: the entries of its
// image pack are read from the notebook's own stream as it is inflated, so the image pack is
// never held whole, on disk or in memory. The pass checks everything a notebook must be, and
// either only weighs the notebook or also writes the entries it unpacks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "notebook/FilePack.h"

namespace kn {

// A notebook may inflate past this only within kBombRatio times its own bytes.
inline constexpr int64_t kNotebookBombFloorBytes = int64_t{256} << 20;
// The most bytes the entries of a notebook of packedBytes (those of its image pack included) may
// inflate to in all.
constexpr uint64_t NotebookInflationLimit(uint64_t packedBytes) {
    const uint64_t byRatio = static_cast<uint64_t>(kBombRatio) * packedBytes;
    const auto floor = static_cast<uint64_t>(kNotebookBombFloorBytes);
    return byRatio > floor ? byRatio : floor;
}
// Whether a notebook of packedBytes whose entries (those of its image pack included) inflate to
// inflatedBytes in all is taken for a bomb. Opening refuses such a notebook and saving never
// writes one.
constexpr bool InflatesLikeABomb(uint64_t inflatedBytes, uint64_t packedBytes) {
    return inflatedBytes > NotebookInflationLimit(packedBytes);
}

struct NotebookRules {
    // The rule of each entry of the notebook (only unpack, maxSize and maxLineLength are used).
    std::function<EntryRule(const std::string& name)> entryRule;
    // The image pack's name, and the rule of each of its entries. An image pack the entry rule
    // unpacks is walked into, never written.
    std::string imagePack;
    std::function<EntryRule(const std::string& name)> imageRule;
};

// Where a walk writes what the rules unpack.
struct NotebookWalkTarget {
    // The notebook's own entries, the image pack aside, each under its entry name.
    std::string entriesFolder;
    // The image pack's entries, each under a name of its own that no entry can choose
    // ("image-<key>"), so that no two entries share a file.
    std::string imagesFolder;
    // The most bytes the walk writes: the entry whose bytes would pass it is refused (PackError
    // NoSpace) before they are written.
    uint64_t writeLimit = UINT64_MAX;
    // When set, called on the walking thread as soon as the file of an image entry is whole.
    // key: the image entries written before this one.
    std::function<void(int key, const std::string& path)> imageWritten;
};

// An image entry written, at its key's place in NotebookWalkResult::images.
struct WrittenImage {
    std::string name;  // its entry name
    std::string path;
    int pack = 0;  // the image pack it came from, counted from 1
};

struct NotebookWalkResult {
    uint64_t packedBytes = 0;   // the notebook file's size
    uint64_t writtenBytes = 0;  // declared sizes of every entry the rules unpack (image pack aside)
    uint64_t inflatedBytes = 0;  // what every entry and image entry inflates to
    int imagePacks = 0;          // image pack entries met
    std::vector<WrittenImage> images;
};

// Walks the notebook at notebookPath, writing into target when it is given (nothing otherwise).
// Raises PackError: Read when the file cannot be read; Damaged for a pack that is not what the
// format allows, an entry name that is not a bare file name, an entry whose data passes its
// declared size or its rule's maxSize, holds a line longer than its rule allows or inflates past
// both kNotebookBombFloorBytes and kBombRatio times its packed bytes, and a notebook whose
// entries together inflate past NotebookInflationLimit (inflation stops at the first of these,
// before the bytes past the limit are written); NoSpace before it writes past the target's
// writeLimit; Write when a file cannot be written. A problem
// inside the image pack starts with its name in quotes. What was written before a failure
// stays: the caller removes its folders.
NotebookWalkResult WalkNotebook(const std::string& notebookPath, const NotebookRules& rules,
                                const NotebookWalkTarget* target);

}  // namespace kn
