#include "notebook/NotebookOpen.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "notebook/FilePack.h"
#include "notebook/StagingText.h"
#include "platform/base/Error.h"

namespace kn {
namespace {

constexpr std::string_view kEntriesFolder = "notebook";
constexpr std::string_view kImagesFolder = "images";

[[noreturn]] void Refuse(const std::string& notebookPath, const std::string& problem) {
    throw Error("Cannot open the notebook \"" + notebookPath + "\": " + problem);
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

// Each of the four entries must have been unpacked as a file.
std::string Entry(const std::string& notebookPath, const std::string& folder,
                  std::string_view name) {
    const std::string path = JoinPath(folder, name);
    if (!IsRegularFile(path)) {
        Refuse(notebookPath,
               "it is not a notebook file (it holds no \"" + std::string(name) + "\")");
    }
    return path;
}

// Messages about the image pack name its staged copy; the user knows it only by its entry name.
std::string InnerProblem(std::string message, const std::string& stagedPath) {
    for (size_t at = message.find(stagedPath); at != std::string::npos;
         at = message.find(stagedPath, at)) {
        message.replace(at, stagedPath.size(), kImagePackName);
        at += kImagePackName.size();
    }
    if (!message.empty() && message.front() >= 'A' && message.front() <= 'Z') {
        message.front() = static_cast<char>(message.front() - 'A' + 'a');
    }
    return message;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

std::vector<std::string> ImageFiles(const std::string& notebookPath, const std::string& folder) {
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

// Exactly `count` lines: missing ones empty, extra ones dropped.
std::vector<std::string> Fitted(std::vector<std::string> lines, size_t count) {
    lines.resize(count);
    return lines;
}

}  // namespace

StagedNotebook StageNotebookFile(const std::string& notebookPath,
                                 const std::string& stagingPrefix) {
    StagedNotebook staged{PrivateFolder(stagingPrefix), {}, {}, {}, {}};
    const std::string entries = MakeFolder(staged.folder, kEntriesFolder);
    const std::string images = MakeFolder(staged.folder, kImagesFolder);

    UnpackFiles(notebookPath, entries);
    const std::string imagePack = Entry(notebookPath, entries, kImagePackName);
    const std::string names = Entry(notebookPath, entries, kNamesName);
    const std::string notes = Entry(notebookPath, entries, kNotesName);
    const std::string annotation = Entry(notebookPath, entries, kAnnotationName);

    try {
        UnpackFiles(imagePack, images);
    } catch (const Error& e) {
        Refuse(notebookPath, InnerProblem(e.what(), imagePack));
    }
    // The images are out of the pack now; its copy would only take room on the disk.
    unlink(imagePack.c_str());

    staged.imagePaths = ImageFiles(notebookPath, images);
    const size_t count = staged.imagePaths.size();
    staged.names = Fitted(ReadTextLines(names), count);
    staged.notes = Fitted(ReadTextLines(notes), count);
    const std::vector<std::string> annotationLines = ReadTextLines(annotation);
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
    StagedNotebook staged = StageNotebookFile(notebookPath, stagingPrefix);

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
    for (int i = 0; i < count; ++i) {
        step(i);
        loadImage(i, staged.imagePaths[static_cast<size_t>(i)]);
    }
    step(position + 1);
    step(position + 1);
    return {std::move(staged.names), std::move(staged.notes), std::move(staged.annotation)};
}

}  // namespace kn
