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

    // Save Notebook with its dialog; true when the notebook was saved.
    bool SaveClick();
    void OpenClick();
    // Asked before a command drops the notebook (closing the window, Open Notebook, Clear All):
    // when it holds changes that are not saved, the question '"<name>" has changes that are not
    // saved. Save them?'. Save saves it (into its file, or through Save Notebook's dialog when
    // it has none yet), Don't Save lets the changes go, Cancel keeps them. Returns whether the
    // command may go on: without a question for an empty or unchanged notebook or a program that
    // does not ask, only after a save that succeeded for Save. A failed save raises its error.
    bool SaveChangesFirst();
    // The name the question gives the notebook: its file's name, "Untitled" without a file.
    std::string NotebookName() const;
    void SaveNotebookTo(const std::string& path);
    bool MaySaveNotebookOver(const std::string& path);
    void OpenNotebook(const std::string& path);
    void LoadNotebookFile(const std::string& path, const std::string& displayName);

    // The file of the notebook now open: the one last opened or saved, until Clear All.
    std::string CurrentNotebookFile;
    // Name prefix of the private staging folders.
    std::string StagingFolder;

private:
    TMainForm& form_;
};

}  // namespace kn
