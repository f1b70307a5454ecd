#pragma once

#include <string>

#include "notebook/NotebookSave.h"

namespace kn {

class TMainForm;

// Save Notebook and Open Notebook: the commands with their dialog, and the work of each as a
// function that takes the notebook file's path.
class TNotebookFilesController {
public:
    explicit TNotebookFilesController(TMainForm& form) : form_(form) {}

    void SaveClick();
    void OpenClick();
    void SaveNotebookTo(const std::string& path);
    bool MaySaveNotebookOver(const std::string& path);
    void OpenNotebook(const std::string& path);
    void LoadNotebookFile(const std::string& path, const std::string& displayName);
    NotebookContent CurrentNotebookContent();

    // The file of the notebook now open: the one last opened or saved, until Clear All.
    std::string CurrentNotebookFile;
    // Name prefix of the private staging folders.
    std::string StagingFolder;

private:
    TMainForm& form_;
};

}  // namespace kn
