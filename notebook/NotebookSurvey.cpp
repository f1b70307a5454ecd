/*
 * Checks, before an unpack, that the file system holding the folder has room for what the
 * notebook's unpack writes. The notebook is walked with no target, so nothing is written, and the
 * free space comes from statvfs or from the given function. kCacheReserveBytes is kept aside, and
 * a shortfall raises NoSpace with sizes in megabytes: Megabytes divides by 2^20 and keeps one
 * decimal, so 33554432 bytes reads "32.0 MB".
 */
#include "notebook/NotebookSurvey.h"

#include <sys/statvfs.h>

#include <cstdio>

namespace kn {
namespace {

std::string Megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

}  // namespace

uint64_t FreeSpaceOf(const std::string& folder, const FreeSpaceFunction& freeSpace) {
    if (freeSpace) {
        return freeSpace(folder);
    }
    struct statvfs st;
    if (statvfs(folder.c_str(), &st) != 0) {
        return UINT64_MAX;
    }
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

NotebookSurveyResult SurveyNotebook(const std::string& notebookPath, const std::string& folder,
                                    const NotebookSurveyRules& rules,
                                    const FreeSpaceFunction& freeSpace) {
    const NotebookSurveyResult result = WalkNotebook(notebookPath, rules, nullptr);
    const uint64_t free = FreeSpaceOf(folder, freeSpace);
    // Zero when the free space is at or below the reserve, so the subtraction never wraps: 40 MiB
    // free leaves 8 MiB usable. When statvfs fails, UINT64_MAX leaves it too large to refuse.
    const uint64_t usable = free > kCacheReserveBytes ? free - kCacheReserveBytes : 0;
    if (result.writtenBytes > usable) {
        const std::string problem = "it needs " + Megabytes(result.writtenBytes) + " and only " +
                                    Megabytes(free) + " are free, " +
                                    Megabytes(kCacheReserveBytes) + " of which stay in reserve";
        throw PackError(PackError::Kind::NoSpace,
                        "Cannot unpack into \"" + folder + "\": " + problem, problem);
    }
    return result;
}

}  // namespace kn
