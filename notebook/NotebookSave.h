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
    // Size in bytes of a staged file that is about to become an entry of the notebook file.
    // Tests replace it to make a notebook larger than a pack entry can hold.
    std::function<int64_t(const std::string& path)> stagedSize;
};

// Writes a notebook file: the images, "Names.txt", "Notes.txt" and "Annotation.txt" are staged in
// a private folder of their own (removed on every way out), the images are packed into
// "CompImage.spt", and the four files are packed into notebookPath. The notebook file is
// written through a temporary file and renamed over an existing one, so a save that fails
// leaves the old notebook as it was. Only the notebook file is flushed to the disk, once, before
// it is renamed: the staged files are deleted moments after they are written. A line break
// inside a name, a note or the annotation is written as a space, so that every item stays on its
// own line.
// progress (may be null) shows "Save Notebook" over the file's name with the bar at 0 of
// imageCount + 3, then each image's index as it is staged, + 1 after the text files, + 3 after
// the image pack; it is closed on every way out.
// An error about a staged file is told about the notebook: 'Cannot save notebook "<name>": '
// and the file by its name alone, never by the private staging folder.
// Raises kn::Error for content that does not describe a notebook (no image, a name or note per
// image missing), for a notebookPath that is a folder or read-only ('"<name>" is read-only.',
// before anything is staged), for a notebook whose image pack would be 2 GiB or more (before
// notebookPath is touched), and for every failure of the writer, the staging and the packing.
void SaveNotebookFile(const std::string& notebookPath, const NotebookContent& content,
                      NotebookProgress* progress, const SaveOptions& options = {});

// The same notebook written at the end of out, a file being written that the caller commits:
// the notebook may follow other bytes and be followed by more. notebookPath is the file that is
// written, for the checks and the messages. Returns the size of the packed notebook.
uint64_t SaveNotebookInto(AtomicFile& out, const std::string& notebookPath,
                          const NotebookContent& content, NotebookProgress* progress,
                          const SaveOptions& options = {});

}  // namespace kn
