#include "notebook/NotebookSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "notebook/FilePack.h"
#include "notebook/NotebookSurvey.h"
#include "notebook/PackLayout.h"
#include "notebook/StagingText.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

[[noreturn]] void Refuse(const std::string& notebookPath, const std::string& problem) {
    throw Error("Cannot save the notebook \"" + notebookPath + "\": " + problem);
}

void CheckContent(const std::string& notebookPath, const NotebookContent& content) {
    if (content.imageCount <= 0) {
        Refuse(notebookPath, "it holds no image");
    }
    if (!content.writeImage) {
        Refuse(notebookPath, "no writer for its images");
    }
    const auto count = static_cast<size_t>(content.imageCount);
    if (content.names.size() != count || content.notes.size() != count) {
        Refuse(notebookPath, std::to_string(content.imageCount) + " images but " +
                                 std::to_string(content.names.size()) + " names and " +
                                 std::to_string(content.notes.size()) + " notes");
    }
}

// The text files hold one item per line: a line break inside an item would shift every later
// item onto the wrong image.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return text;
}

std::vector<std::string> OneLineEach(const std::vector<std::string>& items) {
    std::vector<std::string> lines;
    lines.reserve(items.size());
    for (const std::string& item : items) {
        lines.push_back(OneLine(item));
    }
    return lines;
}

int64_t FileSize(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        ThrowSystemError("Cannot read", path, errno);
    }
    return st.st_size;
}

// Every entry of a pack must stay below 2 GiB; the image pack is the one that can reach it.
void CheckEntrySizes(const std::string& notebookPath, const std::vector<std::string>& entries,
                     const SaveOptions& options) {
    for (const std::string& path : entries) {
        const int64_t size = options.stagedSize ? options.stagedSize(path) : FileSize(path);
        if (size > pack::kMaxLength) {
            const std::string what = FileNameOf(path) == kImagePackName
                                         ? "its images take "
                                         : "its \"" + FileNameOf(path) + "\" takes ";
            Refuse(notebookPath, what + std::to_string(size) +
                                     " bytes when packed, more than the 2 GiB that a notebook "
                                     "file can hold");
        }
    }
}

// A message about a staged file names it by its name alone and says where it was: the user
// never sees the private staging folder.
std::string WithoutStagingFolder(std::string message, const std::string& folder) {
    const std::string prefix = folder + "/";
    for (size_t at = message.find(prefix); at != std::string::npos; at = message.find(prefix, at)) {
        message.erase(at, prefix.size());
    }
    for (size_t at = message.find(folder); at != std::string::npos; at = message.find(folder, at)) {
        message.replace(at, folder.size(), "its staging folder");
    }
    return message + " (in the cache folder \"" + CacheRootPath() + "\")";
}

// The images, the texts and the image pack into the staging folder, then the notebook file.
void StageAndPack(const std::string& notebookPath, const NotebookContent& content,
                  const PrivateFolder& staging, const std::function<void(int)>& step,
                  const int& position, const SaveOptions& options) {
    const std::string names = staging.File(kNamesName);
    const std::string notes = staging.File(kNotesName);
    const std::string annotation = staging.File(kAnnotationName);
    WriteTextLines(names, OneLineEach(content.names));
    WriteTextLines(notes, OneLineEach(content.notes));
    WriteTextLines(annotation, {OneLine(content.annotation)});

    std::vector<std::string> images;
    images.reserve(static_cast<size_t>(content.imageCount));
    for (int i = 0; i < content.imageCount; ++i) {
        images.push_back(staging.File(ImageEntryName(i + 1)));
    }
    // Each image is staged just before it is packed, while the threads compress the ones before.
    // The image before it has been read whole by then: it goes at once, which spares the disk a
    // copy of every image and keeps the freeing of its blocks off the end of the pass.
    const std::string imagePack = staging.File(kImagePackName);
    uint64_t inflatedBytes = 0;  // what opening the notebook will inflate, entry by entry
    PackFiles(images, imagePack, [&](size_t i) {
        step(static_cast<int>(i));
        if (i > 0) {
            inflatedBytes += static_cast<uint64_t>(FileSize(images[i - 1]));
            unlink(images[i - 1].c_str());
        }
        content.writeImage(static_cast<int>(i), images[i]);
    });
    inflatedBytes += static_cast<uint64_t>(FileSize(images.back()));
    unlink(images.back().c_str());
    step(position + 1);

    const std::vector<std::string> entries = {imagePack, names, notes, annotation};
    CheckEntrySizes(notebookPath, entries, options);
    step(position + 3);
    for (const std::string& path : entries) {
        inflatedBytes += static_cast<uint64_t>(FileSize(path));
    }
    // Many copies of one small image deflate to almost nothing in the notebook's second pass:
    // such a file would be taken for a bomb when opened, so it is not written at all and the
    // file that was there stays.
    PackFiles(entries, notebookPath, {}, [&](uint64_t packBytes) {
        if (InflatesLikeABomb(inflatedBytes, packBytes)) {
            Refuse(notebookPath,
                   "its images repeat one another so much that it would inflate to more than " +
                       std::to_string(kBombRatio) +
                       " times its size, which opening refuses as damaged; remove the repeated "
                       "images and save again");
        }
    });
}

}  // namespace

void SaveNotebookFile(const std::string& notebookPath, const NotebookContent& content,
                      NotebookProgress* progress, const SaveOptions& options) {
    CheckContent(notebookPath, content);
    // A target that cannot be replaced is refused before any image is staged.
    AtomicFile::CheckTarget(notebookPath);
    ProgressCloser closer(progress);
    PrivateFolder staging(options.stagingPrefix);

    int position = 0;
    const auto step = [&](int to) {
        position = to;
        if (progress) {
            progress->SetPosition(position);
        }
    };
    if (progress) {
        progress->SetRange(content.imageCount + 3, 0);
        progress->Show("Save Notebook", FileNameOf(notebookPath));
    }

    try {
        StageAndPack(notebookPath, content, staging, step, position, options);
    } catch (const Error& e) {
        const std::string message = e.what();
        if (message.find(staging.Path()) == std::string::npos) {
            throw;
        }
        const std::string shown =
            options.shownName.empty() ? FileNameOf(notebookPath) : options.shownName;
        throw Error("Cannot save notebook \"" + shown +
                    "\": " + WithoutStagingFolder(message, staging.Path()));
    }
}

}  // namespace kn
