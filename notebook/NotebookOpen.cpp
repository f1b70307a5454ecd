#include "notebook/NotebookOpen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <map>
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

// The images of the strip: the last image pack's "<n>_Image.jpg" entries by increasing n, a later
// entry of one name in place of an earlier one. Their keys into the images written.
std::vector<int> StripOrder(const NotebookWalkResult& walked) {
    std::map<int, int> byNumber;
    for (size_t key = 0; key < walked.images.size(); ++key) {
        const WrittenImage& image = walked.images[key];
        const auto n = ImageEntryNumber(image.name);
        if (n && image.pack == walked.imagePacks) {
            byNumber[*n] = static_cast<int>(key);
        }
    }
    std::vector<int> keys;
    keys.reserve(byNumber.size());
    for (const auto& [n, key] : byNumber) {
        keys.push_back(key);
    }
    return keys;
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

namespace {

// Unpacks the notebook into staged's folder, as StageNotebookFile says; imageWritten (may be
// unset) is told of each image file as soon as it is whole. Returns the keys of the strip's
// images (see StripOrder).
std::vector<int> StageInto(
    StagedNotebook& staged, const std::string& notebookPath, const std::string& shown,
    const FreeSpaceFunction& freeSpace,
    const std::function<void(int key, const std::string& path)>& imageWritten) {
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
    // The limit also caps what is written, should the file have changed since it was weighed.
    const NotebookWalkTarget target{entries, images, usable, imageWritten};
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

    const std::vector<int> keys = StripOrder(walked);
    for (const int key : keys) {
        staged.imagePaths.push_back(walked.images[static_cast<size_t>(key)].path);
    }
    const size_t count = staged.imagePaths.size();
    staged.names = Fitted(ReadTextLines(names, count), count);
    staged.notes = Fitted(ReadTextLines(notes, count), count);
    const std::vector<std::string> annotationLines = ReadTextLines(annotation, 1);
    if (!annotationLines.empty()) {
        staged.annotation = annotationLines.front();
    }
    return keys;
}

}  // namespace

StagedNotebook StageNotebookFile(const std::string& notebookPath, const std::string& stagingPrefix,
                                 const std::optional<std::string>& shownName,
                                 const FreeSpaceFunction& freeSpace) {
    StagedNotebook staged{PrivateFolder(stagingPrefix), {}, {}, {}, {}};
    StageInto(staged, notebookPath, shownName ? *shownName : NameOfFile(notebookPath), freeSpace,
              {});
    return staged;
}

NotebookTexts OpenNotebookFile(const std::string& notebookPath, const std::string& displayName,
                               const LoadImageFunction& loadImage, NotebookProgress* progress,
                               const std::string& stagingPrefix) {
    ProgressCloser closer(progress);
    if (progress) {
        progress->Show("Processing...", "");
    }
    // Declared in this order so that the pool goes first: its loads that are running end before
    // the folder they read goes, and those not started are dropped.
    StagedNotebook staged{PrivateFolder(stagingPrefix), {}, {}, {}, {}};
    std::vector<std::future<void>> loads;
    WorkerPool pool;
    // Each image is loaded as soon as its file is whole, while the rest of the notebook is
    // inflated; a notebook found damaged later drops what was loaded.
    const std::vector<int> keys =
        StageInto(staged, notebookPath, displayName, {}, [&](int key, const std::string& path) {
            loads.push_back(pool.Run([&loadImage, key, path] { loadImage(key, path); }));
        });

    const int count = static_cast<int>(keys.size());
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
    // The bar follows the loads in strip order, and the first image in that order that fails is
    // the one reported.
    for (int i = 0; i < count; ++i) {
        step(i);
        std::future<void>& load = loads[static_cast<size_t>(keys[static_cast<size_t>(i)])];
        while (load.wait_for(kWaitingStep) != std::future_status::ready) {
            if (progress) {
                progress->Waiting();
            }
        }
        try {
            load.get();
        } catch (const NotebookImageDamaged& e) {
            Fail(displayName,
                 "image " + std::to_string(i + 1) + " is damaged (" + std::string(e.what()) + ")");
        } catch (const PictureRefused& e) {
            Fail(displayName, "image " + std::to_string(i + 1) + " " + e.Tail());
        }
    }
    step(position + 1);
    step(position + 1);
    return {std::move(staged.names), std::move(staged.notes), std::move(staged.annotation), keys};
}

}  // namespace kn
