#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "notebook/NotebookContent.h"
#include "notebook/NotebookFiles.h"
#include "notebook/NotebookProgress.h"

namespace kn {

class AtomicFile;

struct SaveOptions {
    std::string stagingPrefix = std::string(kEditorStagingPrefix);
    // How errors name the notebook; the file name of the notebook path when empty.
    std::string shownName;
    // Size in bytes of an entry of the notebook file, by the path it has when the notebook is
    // staged. Tests replace it to make a notebook larger than a pack entry can hold.
    std::function<int64_t(const std::string& path)> stagedSize;
};

// Writes a notebook file: the images are packed into "CompImage.spt", and it is packed with
// "Names.txt", "Notes.txt" and "Annotation.txt" into notebookPath. The two packs are made in one
// pass: each image goes from its writer (writeImageInto) straight into the compressors, and the
// image pack, as it is made, into the compression of the notebook file, whose field of the image
// pack's size is written once it is known. Only an image too large to be compressed whole, or one
// that content gives by writeImage alone, is staged as a file in a private folder (removed on
// every way out, never flushed to the disk). The notebook file is written through a temporary
// file and renamed over an existing one, so a save that fails leaves the old notebook as it was;
// it is flushed to the disk once, before it is renamed. A line break inside a name, a note or the
// annotation is written as a space, so that every item stays on its own line. The bytes are those
// of packing staged files with PackFiles.
// progress (may be null) shows "Save Notebook" over the file's name with the bar at 0 of
// imageCount + 3, then each image's index as it is written, imageCount once the image pack is
// made and imageCount + 3 once its size is checked; it is closed on every way out.
// An error about a staged file is told about the notebook: 'Cannot save notebook "<name>": '
// and the file by its name alone, never by the private staging folder.
// Raises kn::Error for content that does not describe a notebook (no image, a name or note per
// image missing, no writer), for a notebookPath that is a folder or read-only ('"<name>" is
// read-only.', before anything is written), for a notebook whose image pack would be 2 GiB or
// more (as soon as it passes the limit; notebookPath is not touched), and for every failure of the
// writer, the staging and the packing.
void SaveNotebookFile(const std::string& notebookPath, const NotebookContent& content,
                      NotebookProgress* progress, const SaveOptions& options = {});

// The same notebook written at the end of out, a file being written that the caller commits:
// the notebook may follow other bytes and be followed by more. notebookPath is the file that is
// written, for the checks and the messages. Returns the size of the packed notebook.
uint64_t SaveNotebookInto(AtomicFile& out, const std::string& notebookPath,
                          const NotebookContent& content, NotebookProgress* progress,
                          const SaveOptions& options = {});

}  // namespace kn
