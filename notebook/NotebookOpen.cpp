#include "notebook/NotebookOpen.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "notebook/NotebookSurvey.h"
#include "notebook/StagingText.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "platform/base/WorkerPool.h"

namespace kn {
namespace {

constexpr std::string_view kEntriesFolder = "notebook";
constexpr std::string_view kImagesFolder = "images";
// Images read ahead of the one the bar shows, per thread of the pool.
constexpr size_t kLoadsPerThread = 2;

[[noreturn]] void Fail(const std::string& shownName, const std::string& problem) {
    throw Error(NotebookOpenFailure(shownName) + problem);
}

std::string MakeFolder(const PrivateFolder& staging, std::string_view name) {
    const std::string path = staging.File(name);
    if (mkdir(path.c_str(), 0700) != 0) {
        ThrowSystemError("Cannot create the folder", path, errno);
    }
    return path;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Only the four entries are written; the texts within their limits.
EntryRule NotebookEntryRule(const std::string& name) {
    if (name == kImagePackName) {
        return {};
    }
    if (name == kNamesName || name == kNotesName || name == kAnnotationName) {
        return {true, kMaxNotebookTextBytes, kMaxNotebookLineBytes};
    }
    return {false};
}

EntryRule ImagePackEntryRule(const std::string& name) {
    return {ImageEntryNumber(name).has_value()};
}

// What stopped the walk or the survey, told about the notebook the user opened, never about the
// staged copies (a problem inside the image pack names it itself).
[[noreturn]] void FailForPack(const PackError& e, const std::string& shownName) {
    const std::string cache = "the cache folder \"" + CacheRootPath() + "\"";
    switch (e.GetKind()) {
        case PackError::Kind::Damaged:
            Fail(shownName, "it is damaged (" + e.Problem() + ")");
        case PackError::Kind::Read:
            Fail(shownName, e.Problem());
        case PackError::Kind::Write:
            Fail(shownName, "it cannot be unpacked into " + cache + " (" + e.Problem() + ")");
        case PackError::Kind::NoSpace:
            Fail(shownName, cache + " has too little free space for it (" + e.Problem() + ")");
    }
    throw e;
}

[[noreturn]] void NotANotebook(const std::string& shownName, std::string_view missing) {
    Fail(shownName, "it is not a notebook file (it holds no \"" + std::string(missing) + "\")");
}

// Each of the notebook's text entries must have been unpacked as a file.
std::string Entry(const std::string& shownName, const std::string& folder, std::string_view name) {
    const std::string path = JoinPath(folder, name);
    if (!IsRegularFile(path)) {
        NotANotebook(shownName, name);
    }
    return path;
}

// The size of the file at path; 0 when it cannot be told (reading it will tell why).
uint64_t FileBytes(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size)
                                                               : 0;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

std::vector<std::string> ImageFiles(const std::string& folder) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        ThrowSystemError("Cannot read the folder", folder, errno);
    }
    std::vector<std::pair<int, std::string>> numbered;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        const auto n = ImageEntryNumber(name);
        if (n && IsRegularFile(JoinPath(folder, name))) {
            numbered.emplace_back(*n, name);
        }
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> paths;
    paths.reserve(numbered.size());
    for (const auto& [n, name] : numbered) {
        paths.push_back(JoinPath(folder, name));
    }
    return paths;
}

// Exactly `count` lines: missing ones empty; extra ones were never read.
std::vector<std::string> Fitted(std::vector<std::string> lines, size_t count) {
    lines.resize(count);
    return lines;
}

std::string NameOfFile(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return FileNameOf(path);
}

}  // namespace

std::string NotebookOpenFailure(const std::string& shownName) {
    return shownName.empty() ? "Cannot open the notebook: "
                             : "Cannot open notebook \"" + shownName + "\": ";
}

StagedNotebook StageNotebookFile(const std::string& notebookPath, const std::string& stagingPrefix,
                                 const std::optional<std::string>& shownName,
                                 const FreeSpaceFunction& freeSpace) {
    const std::string shown = shownName ? *shownName : NameOfFile(notebookPath);
    StagedNotebook staged{PrivateFolder(stagingPrefix), {}, {}, {}, {}};
    NotebookRules rules;
    rules.entryRule = NotebookEntryRule;
    rules.imagePack = std::string(kImagePackName);
    rules.imageRule = ImagePackEntryRule;
    // The whole notebook must fit the cache's disk, less a reserve, before any of it is written.
    // The walk that unpacks it stops before it has inflated more than the notebook may inflate
    // to, and writes no more than that; where that much is free, no notebook can fill the disk
    // and it is unpacked in one pass. Where it is not, the notebook is first walked through
    // without writing anything, to weigh what it declares.
    const uint64_t free = FreeSpaceOf(staged.folder.Path(), freeSpace);
    const uint64_t usable = free > kCacheReserveBytes ? free - kCacheReserveBytes : 0;
    if (usable < NotebookInflationLimit(FileBytes(notebookPath))) {
        try {
            SurveyNotebook(notebookPath, staged.folder.Path(), rules,
                           [free](const std::string&) { return free; });
        } catch (const PackError& e) {
            FailForPack(e, shown);
        }
    }
    const std::string entries = MakeFolder(staged.folder, kEntriesFolder);
    const std::string images = MakeFolder(staged.folder, kImagesFolder);
    // Also caps what is written, should the file have changed since it was weighed.
    const NotebookWalkTarget target{entries, images, usable};
    NotebookWalkResult walked;
    try {
        walked = WalkNotebook(notebookPath, rules, &target);
    } catch (const PackError& e) {
        FailForPack(e, shown);
    }
    if (walked.imagePacks == 0) {
        NotANotebook(shown, kImagePackName);
    }
    const std::string names = Entry(shown, entries, kNamesName);
    const std::string notes = Entry(shown, entries, kNotesName);
    const std::string annotation = Entry(shown, entries, kAnnotationName);

    staged.imagePaths = ImageFiles(images);
    const size_t count = staged.imagePaths.size();
    staged.names = Fitted(ReadTextLines(names, count), count);
    staged.notes = Fitted(ReadTextLines(notes, count), count);
    const std::vector<std::string> annotationLines = ReadTextLines(annotation, 1);
    if (!annotationLines.empty()) {
        staged.annotation = annotationLines.front();
    }
    return staged;
}

NotebookTexts OpenNotebookFile(const std::string& notebookPath, const std::string& displayName,
                               const LoadImageFunction& loadImage, NotebookProgress* progress,
                               const std::string& stagingPrefix) {
    ProgressCloser closer(progress);
    if (progress) {
        progress->Show("Processing...", "");
    }
    StagedNotebook staged = StageNotebookFile(notebookPath, stagingPrefix, displayName);

    const int count = static_cast<int>(staged.imagePaths.size());
    int position = 0;
    const auto step = [&](int to) {
        position = to;
        if (progress) {
            progress->SetPosition(position);
        }
    };
    if (progress) {
        progress->Show("Open Notebook", displayName);
        progress->SetRange(count + 1, 0);
    }
    // The images are read on a pool; the bar follows them in strip order, and the first image
    // in that order that fails is the one reported.
    WorkerPool pool;
    ForEachInOrder(
        pool, static_cast<size_t>(count), kLoadsPerThread * pool.Threads(),
        [&](size_t i) { loadImage(static_cast<int>(i), staged.imagePaths[i]); },
        [&](size_t i, const auto& outcome) {
            step(static_cast<int>(i));
            try {
                outcome();
            } catch (const NotebookImageDamaged& e) {
                Fail(displayName, "image " + std::to_string(i + 1) + " is damaged (" +
                                      std::string(e.what()) + ")");
            } catch (const TookTooLong& e) {
                Fail(displayName, "image " + std::to_string(i + 1) +
                                      " took too long to open: " + GivenUpText(e.Seconds()));
            } catch (const TooLargeToOpen& e) {
                Fail(displayName, "image " + std::to_string(i + 1) +
                                      " is too large to open here: " + NeedsText(e.Bytes()));
            }
        },
        {},
        [progress] {
            if (progress) {
                progress->Waiting();
            }
        });
    step(position + 1);
    step(position + 1);
    return {std::move(staged.names), std::move(staged.notes), std::move(staged.annotation)};
}

}  // namespace kn
