#pragma once

#include <functional>
#include <string>

#include "mainwindow/WindowDialogs.h"
#include "notebook/NotebookSave.h"

namespace kn {

class TEncodedImageCache;
class TImageStore;
class TStatusBar;
class TThumbView;

// What the notebook files ask of the rest of the window.
struct TNotebookFilesWindow {
    // Closes the hover menus, as every menu command does first.
    std::function<void()> closeHoverMenus;
    // The window's Open Notebook of a path (which a program or a test may replace), for the path
    // the dialog chose.
    std::function<void(const std::string& path)> openNotebook;
    // Clear All, before an opened notebook takes the place of what the window showed.
    std::function<void()> clearAll;
    // The selection refresh that shows image `index` as the selected one.
    std::function<void(int index)> showSelected;
    // The strip's scroll bookkeeping after images were loaded into it.
    std::function<void()> stripBookkeeping;
};

// Save Notebook and Open Notebook: the commands with their dialog, and the work of each as a
// function that takes the notebook file's path.
class TNotebookFilesController {
public:
    // `strip` is the visible strip the opened images show in; `asksToSaveChanges` tells whether
    // the program asks before dropping changes that are not saved.
    TNotebookFilesController(TImageStore& images, TEncodedImageCache& cache, TThumbView& strip,
                             TStatusBar& status, const TWindowDialogs& dialogs,
                             bool asksToSaveChanges, TNotebookFilesWindow window);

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
    // Opens the notebook file at `path` in place of what the window shows and names it in the
    // status bar: the editor's own Open Notebook.
    void OpenNotebook(const std::string& path);
    void LoadNotebookFile(const std::string& path, const std::string& displayName);

    // The file of the notebook now open: the one last opened or saved, until Clear All.
    std::string CurrentNotebookFile;
    // Name prefix of the private staging folders.
    std::string StagingFolder;

private:
    TImageStore& images_;
    TEncodedImageCache& cache_;
    TThumbView& strip_;
    TStatusBar& status_;
    const TWindowDialogs& dialogs_;
    const bool asksToSaveChanges_;
    const TNotebookFilesWindow window_;
};

}  // namespace kn
