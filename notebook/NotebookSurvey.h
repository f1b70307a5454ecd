#pragma once

// The whole of a notebook file weighed before any of it is written: its entries and the entries
// of its image pack are inflated through and dropped, so that the sizes they declare and the
// bytes they inflate to are known for the notebook as a whole.

#include <cstdint>
#include <functional>
#include <string>

#include "notebook/FilePack.h"

namespace kn {

// A notebook may inflate past this only within kBombRatio times its own bytes.
inline constexpr int64_t kNotebookBombFloorBytes = int64_t{256} << 20;
// Whether a notebook of packedBytes whose entries (those of its image pack included) inflate to
// inflatedBytes in all is taken for a bomb. Opening refuses such a notebook and saving never
// writes one.
constexpr bool InflatesLikeABomb(uint64_t inflatedBytes, uint64_t packedBytes) {
    return inflatedBytes > static_cast<uint64_t>(kNotebookBombFloorBytes) &&
           inflatedBytes > static_cast<uint64_t>(kBombRatio) * packedBytes;
}
// Room left free on the cache's disk beside what a notebook unpacks.
inline constexpr uint64_t kCacheReserveBytes = uint64_t{32} << 20;

struct NotebookSurveyRules {
    // The rule of each entry of the notebook (only unpack and maxSize are used).
    std::function<EntryRule(const std::string& name)> entryRule;
    // The image pack's name, and the rule of each of its entries.
    std::string imagePack;
    std::function<EntryRule(const std::string& name)> imageRule;
};

struct NotebookSurveyResult {
    uint64_t writtenBytes = 0;   // declared sizes of every entry an unpack writes
    uint64_t inflatedBytes = 0;  // what every entry and image entry inflates to
};

// Inflates the notebook at notebookPath through without writing anything. Raises PackError:
// Damaged for a pack that is not what the format allows, an entry whose data passes its declared
// size or its rule's maxSize (inflation stops there), and a notebook whose entries together
// inflate past both kNotebookBombFloorBytes and kBombRatio times the notebook's bytes (it stops
// there too); NoSpace when the declared sizes of what would be written pass the free space of
// `folder` (freeSpace, or statvfs when unset) less kCacheReserveBytes; Read when the file cannot
// be read. A problem inside the image pack starts with its name in quotes.
NotebookSurveyResult SurveyNotebook(const std::string& notebookPath, const std::string& folder,
                                    const NotebookSurveyRules& rules,
                                    const FreeSpaceFunction& freeSpace = {});

}  // namespace kn
