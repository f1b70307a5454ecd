#pragma once

// The whole of a notebook file weighed before any of it is written: its entries and the entries
// of its image pack are inflated through and dropped, so that the sizes they declare and the
// bytes they inflate to are known for the notebook as a whole.

#include <cstdint>
#include <string>

#include "notebook/FilePack.h"
#include "notebook/NotebookWalk.h"

namespace kn {

// Room left free on the cache's disk beside what a notebook unpacks.
inline constexpr uint64_t kCacheReserveBytes = uint64_t{32} << 20;

using NotebookSurveyRules = NotebookRules;
using NotebookSurveyResult = NotebookWalkResult;

// Free bytes of the file system that holds folder (statvfs), or freeSpace's answer when it is
// set; UINT64_MAX when it cannot be told (the writes themselves will tell).
uint64_t FreeSpaceOf(const std::string& folder, const FreeSpaceFunction& freeSpace = {});

// Walks the notebook at notebookPath without writing anything (see WalkNotebook for what it
// refuses as damaged and why it cannot be read), then raises PackError NoSpace when the declared
// sizes of what an unpack writes (the image pack's entries, not the image pack itself) pass the
// free space of `folder` (FreeSpaceOf) less kCacheReserveBytes.
NotebookSurveyResult SurveyNotebook(const std::string& notebookPath, const std::string& folder,
                                    const NotebookSurveyRules& rules,
                                    const FreeSpaceFunction& freeSpace = {});

}  // namespace kn
