#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "notebook/FilePack.h"
#include "notebook/NotebookFiles.h"
#include "notebook/NotebookProgress.h"
#include "platform/base/Paths.h"

namespace kn {

// A notebook file unpacked into a private staging folder. The image files live as long as the
// object: the caller loads them before it lets the object go, which removes the folder.
struct StagedNotebook {
    PrivateFolder folder;
    // The image files in strip order: the image pack's "<n>_Image.jpg" entries by increasing n.
    // A missing number is skipped and the images after it move up by one place.
    std::vector<std::string> imagePaths;
    // One per image, UTF-8: lines that "Names.txt" and "Notes.txt" lack are empty, lines beyond
    // the images are dropped.
    std::vector<std::string> names;
    std::vector<std::string> notes;  // each line of a note followed by "|"
    std::string annotation;          // the first line of "Annotation.txt", or empty
};

// What a notebook may hold, from what its format is for: a text entry ("Names.txt",
// "Notes.txt", "Annotation.txt") at most 16 MiB, each of its lines at most 64 KiB (a name is a
// file name, a note and the annotation are typed into small boxes). More is a damaged or hostile
// file, refused before its bytes are produced.
inline constexpr int64_t kMaxNotebookTextBytes = int64_t{16} << 20;
inline constexpr int64_t kMaxNotebookLineBytes = int64_t{64} << 10;

// The start of every error of opening a notebook: 'Cannot open notebook "<shownName>": ', or
// 'Cannot open the notebook: ' when there is no name to show (the viewer's staged notebook,
// which the user never sees).
std::string NotebookOpenFailure(const std::string& shownName);

// Unpacks a notebook file (or a viewer's staged notebook) into a fresh private folder whose name
// starts with stagingPrefix. Only what a notebook uses is written: the four entries, into a
// subfolder, and the image pack's "<n>_Image.jpg" entries, into a subfolder of their own, so
// that no entry of either can stand in for a file of the other; every other entry is read
// through and dropped. Of "Names.txt" and "Notes.txt" one line per image is kept.
// A file that cannot be read, is not a notebook, breaks the limits above, holds an entry that
// inflates out of all proportion (a bomb) or does not fit the free space of the cache raises
// one kn::Error that starts with NotebookOpenFailure(shownName) (the file's name when no name
// is given) and names no file of the staging; nothing of the staging is left behind.
StagedNotebook StageNotebookFile(
    const std::string& notebookPath,
    const std::string& stagingPrefix = std::string(kEditorStagingPrefix),
    const std::optional<std::string>& shownName = std::nullopt,
    const FreeSpaceFunction& freeSpace = {});

// Raised by a loader of a staged image whose bytes are no picture it can show: the reason is
// the message, short and in the user's words ("not a JPEG file").
class NotebookImageDamaged : public Error {
public:
    explicit NotebookImageDamaged(const std::string& reason) : Error(reason) {}
};

// The texts of an opened notebook, and the order of its images.
struct NotebookTexts {
    std::vector<std::string> names;
    std::vector<std::string> notes;
    std::string annotation;
    // The key of each image of the strip, in strip order (see LoadImageFunction).
    std::vector<int> imageKeys;
};

// Loads the image file of `key` and keeps it by its key; raises NotebookImageDamaged for a file
// it cannot show. It may move the file away (into a cache of its own). It runs on worker
// threads, for several images at once. Keys count the image files in the order the notebook
// holds them, from 0: for a notebook that holds its images in strip order (every notebook this
// program writes) the key is the image's place in the strip. Files of a notebook that repeats
// an image's number, or holds its images out of order, are loaded too: the strip takes those of
// NotebookTexts::imageKeys.
using LoadImageFunction = std::function<void(int key, const std::string& path)>;

// Opens a notebook file whole: stages it, hands every image file to loadImage, on a pool of
// threads, as soon as the file is whole (while the rest of the notebook is inflated), and
// returns the texts and the strip's keys; the staging folder is gone when it returns or raises.
// Errors start with NotebookOpenFailure(displayName); a damaged image raises '... image <n> is
// damaged (<reason>)', n counted from 1 in strip order, for the first such image in that order,
// and only once the notebook itself is known whole: a damaged notebook raises its own error
// (the images loaded so far are dropped by the caller).
// progress (may be null) first shows "Processing..." over an empty line without touching the bar,
// then "Open Notebook" over displayName (the editor passes the file name as spelled on disk, the
// viewer an empty text) with the bar at 0 of images + 1, each image's index once it and every
// image before it are loaded, then + 1 twice for the texts; it is driven from the calling thread
// only, and closed on every way out.
// Raises the errors of StageNotebookFile and, named after the notebook, whatever loadImage raises.
NotebookTexts OpenNotebookFile(
    const std::string& notebookPath, const std::string& displayName,
    const LoadImageFunction& loadImage, NotebookProgress* progress,
    const std::string& stagingPrefix = std::string(kEditorStagingPrefix));

}  // namespace kn
