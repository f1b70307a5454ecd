#include "notebook/NotebookSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "notebook/FilePack.h"
#include "notebook/HeldImageSink.h"
#include "notebook/NotebookSurvey.h"
#include "notebook/PackLayout.h"
#include "notebook/PackWriter.h"
#include "notebook/PooledDeflater.h"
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
    if (!content.writeImage && !content.writeImageInto) {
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

[[noreturn]] void RefuseOversized(const std::string& notebookPath, const std::string& entry,
                                  const std::string& bytes) {
    const std::string what =
        entry == kImagePackName ? "its images take " : "its \"" + entry + "\" takes ";
    Refuse(notebookPath, what + bytes +
                             " bytes when packed, more than the 2 GiB that a notebook file can "
                             "hold");
}

// Every entry of a pack must stay below 2 GiB; the image pack is the one that can reach it.
void CheckEntrySize(const std::string& notebookPath, const std::string& stagedPath, int64_t size,
                    const SaveOptions& options) {
    if (options.stagedSize) {
        size = options.stagedSize(stagedPath);
    }
    if (size > pack::kMaxLength) {
        RefuseOversized(notebookPath, FileNameOf(stagedPath), std::to_string(size));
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

// A failed compression told about the entry it belongs to, by its place in the staging folder
// (where a notebook's entries are made when it is opened).
[[noreturn]] void RefuseEntry(const PrivateFolder& staging, const std::string& entry,
                              const PooledDeflater::Failure& e) {
    throw Error("Cannot pack \"" + staging.File(entry) + "\": " + e.what());
}

struct TextEntry {
    std::string name;
    std::string bytes;
};

// The image pack's entry in the notebook file, given bit by bit as the images are packed.
// The images go from their writer straight into the compressors: held in memory, or through a
// file in the staging folder when an image is too large to be compressed whole. Returns the
// bytes that opening the images will inflate.
uint64_t PackImages(PackWriter& notebook, const std::string& notebookPath,
                    const NotebookContent& content, const PrivateFolder& staging,
                    const std::function<void(int)>& step) {
    const auto count = static_cast<size_t>(content.imageCount);
    uint64_t packBytes = 0;
    uint64_t inflatedBytes = 0;
    // Every image may be larger than a piece before it is written.
    PackWriter images(
        [&](const unsigned char* data, size_t n) {
            packBytes += n;
            if (packBytes > static_cast<uint64_t>(pack::kMaxLength)) {
                RefuseOversized(notebookPath, std::string(kImagePackName),
                                "over " + std::to_string(pack::kMaxLength));
            }
            try {
                notebook.AddToOpen(data, n);
            } catch (const PooledDeflater::Failure& e) {
                RefuseEntry(staging, std::string(kImagePackName), e);
            }
        },
        count, count);
    std::vector<std::string> entries;
    entries.reserve(count);
    for (int i = 0; i < content.imageCount; ++i) {
        entries.push_back(ImageEntryName(i + 1));
    }
    try {
        for (size_t i = 0; i < count; ++i) {
            step(static_cast<int>(i));
            const auto index = static_cast<int>(i);
            const std::string path = staging.File(entries[i]);
            if (content.writeImageInto) {
                HeldImageSink sink(images.TakeBuffer(), kWholeStreamLimit, path);
                content.writeImageInto(index, sink,
                                       content.imageName ? content.imageName(index) : entries[i]);
                if (!sink.Spilled()) {
                    std::vector<unsigned char> bytes = sink.TakeBytes();
                    inflatedBytes += bytes.size();
                    images.AddBytes(entries[i], std::move(bytes));
                    continue;
                }
                sink.CloseFile();
            } else {
                content.writeImage(index, path);
            }
            // The file has been read whole once it is handed over: it goes at once, which
            // spares the disk a copy of every image.
            images.AddFile(path, entries[i]);
            inflatedBytes += static_cast<uint64_t>(FileSize(path));
            unlink(path.c_str());
        }
        images.Finish();
    } catch (const PooledDeflater::Failure& e) {
        RefuseEntry(staging, entries.at(e.Stream()), e);
    }
    return inflatedBytes;
}

// Writes the notebook's pack at the end of out: the image pack, streamed into it as it is
// made, then the three text files. Returns the pack's size.
uint64_t PackNotebook(AtomicFile& out, const std::string& notebookPath,
                      const NotebookContent& content, const PrivateFolder& staging,
                      const std::function<void(int)>& step, const int& position,
                      const SaveOptions& options) {
    const std::vector<TextEntry> texts = {
        {std::string(kNamesName), TextLinesBytes(OneLineEach(content.names))},
        {std::string(kNotesName), TextLinesBytes(OneLineEach(content.notes))},
        {std::string(kAnnotationName), TextLinesBytes({OneLine(content.annotation)})},
    };
    size_t largeEntries = 1;  // the image pack, whose size is not known yet
    for (const TextEntry& text : texts) {
        CheckEntrySize(notebookPath, staging.File(text.name),
                       static_cast<int64_t>(text.bytes.size()), options);
        if (text.bytes.size() > kDeflatePieceSize) {
            ++largeEntries;
        }
    }

    const uint64_t start = out.Size();
    const std::string imagePack(kImagePackName);
    uint64_t inflatedBytes = 0;
    uint64_t imagePackBytes = 0;
    PackWriter notebook([&out](const unsigned char* data, size_t n) { out.Write(data, n); },
                        1 + texts.size(), largeEntries);
    try {
        notebook.BeginOpen(imagePack);
        inflatedBytes += PackImages(notebook, notebookPath, content, staging, step);
        imagePackBytes = notebook.EndOpen();
        step(position + 1);
        CheckEntrySize(notebookPath, staging.File(imagePack), static_cast<int64_t>(imagePackBytes),
                       options);
        step(position + 3);
        for (const TextEntry& text : texts) {
            notebook.AddBytes(text.name,
                              std::vector<unsigned char>(text.bytes.begin(), text.bytes.end()));
        }
        notebook.Finish();
    } catch (const PooledDeflater::Failure& e) {
        RefuseEntry(staging, e.Stream() == 0 ? imagePack : texts.at(e.Stream() - 1).name, e);
    }
    unsigned char size[pack::kFieldSize];
    pack::PutInt32(size, static_cast<int32_t>(imagePackBytes));
    out.WriteAt(start + notebook.OpenSizeOffset(), size, sizeof size);

    inflatedBytes += imagePackBytes;
    for (const TextEntry& text : texts) {
        inflatedBytes += text.bytes.size();
    }
    const uint64_t packBytes = out.Size() - start;
    // Many copies of one small image deflate to almost nothing in the notebook's second pass:
    // such a file would be taken for a bomb when opened, so it is not written at all and the
    // file that was there stays.
    if (InflatesLikeABomb(inflatedBytes, packBytes)) {
        Refuse(notebookPath,
               "its images repeat one another so much that it would inflate to more than " +
                   std::to_string(kBombRatio) +
                   " times its size, which opening refuses as damaged; remove the repeated "
                   "images and save again");
    }
    return packBytes;
}

// The save around the packing: the checks, the progress and the staging folder, and errors
// about staged files told about the notebook. Writes at the end of into, or (when null) the
// notebook file through a temporary file that is renamed over it. Returns the pack's size.
uint64_t Save(const std::string& notebookPath, const NotebookContent& content,
              NotebookProgress* progress, const SaveOptions& options, AtomicFile* into) {
    CheckContent(notebookPath, content);
    // A target that cannot be replaced is refused before any image is written.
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

    std::optional<AtomicFile> own;
    uint64_t packBytes = 0;
    try {
        AtomicFile& out = into ? *into : own.emplace(notebookPath);
        packBytes = PackNotebook(out, notebookPath, content, staging, step, position, options);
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
    if (own) {
        own->Commit();
    }
    return packBytes;
}

}  // namespace

void SaveNotebookFile(const std::string& notebookPath, const NotebookContent& content,
                      NotebookProgress* progress, const SaveOptions& options) {
    Save(notebookPath, content, progress, options, nullptr);
}

uint64_t SaveNotebookInto(AtomicFile& out, const std::string& notebookPath,
                          const NotebookContent& content, NotebookProgress* progress,
                          const SaveOptions& options) {
    return Save(notebookPath, content, progress, options, &out);
}

}  // namespace kn
