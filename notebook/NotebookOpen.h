#pragma once

#include <functional>
#include <string>
#include <vector>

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

// Unpacks a notebook file (or a viewer's staged notebook) into a fresh private folder whose name
// starts with stagingPrefix. The notebook's entries go into a subfolder, its image pack into a
// subfolder of its own, so that no entry of either can stand in for a file of the other; only
// the image pack's "<n>_Image.jpg" entries are taken as images.
// A file that cannot be read or is not a notebook raises one kn::Error naming notebookPath, and
// nothing of the staging is left behind.
StagedNotebook StageNotebookFile(
    const std::string& notebookPath,
    const std::string& stagingPrefix = std::string(kEditorStagingPrefix));

// The texts of an opened notebook.
struct NotebookTexts {
    std::vector<std::string> names;
    std::vector<std::string> notes;
    std::string annotation;
};

// Loads image `index` (from 0) from its staged file.
using LoadImageFunction = std::function<void(int index, const std::string& path)>;

// Opens a notebook file whole: stages it, hands each image file in strip order to loadImage,
// and returns the texts; the staging folder is gone when it returns or raises.
// progress (may be null) first shows "Processing..." over an empty line without touching the bar,
// then "Open Notebook" over displayName (the editor passes the file name as spelled on disk, the
// viewer an empty text) with the bar at 0 of images + 1, each image's index as it is loaded, then
// + 1 twice for the texts; it is closed on every way out.
// Raises the errors of StageNotebookFile and whatever loadImage raises.
NotebookTexts OpenNotebookFile(
    const std::string& notebookPath, const std::string& displayName,
    const LoadImageFunction& loadImage, NotebookProgress* progress,
    const std::string& stagingPrefix = std::string(kEditorStagingPrefix));

}  // namespace kn
