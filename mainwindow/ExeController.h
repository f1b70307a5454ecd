#pragma once

#include <functional>
#include <string>
#include <utility>

#include "mainwindow/WindowDialogs.h"

namespace kn {

class TImageStore;
class TStatusBar;

// Create EXE: publishes the notebook as one executable file, the stub followed by the packed
// notebook and the viewer program.
class TExeController {
public:
    // `closeHoverMenus` closes the window's hover menus.
    TExeController(const TImageStore& images, TStatusBar& status, const TWindowDialogs& dialogs,
                   std::function<void()> closeHoverMenus)
        : images_(images),
          status_(status),
          dialogs_(dialogs),
          closeHoverMenus_(std::move(closeHoverMenus)) {}

    void CreateExeClick();
    // Writes the notebook executable `path`: the notebook is packed into "CompNotebook.kvt" in a
    // private staging folder and joined with "Stubrun.exe" and "Kelvo_Notebook_Viewer.exe" of
    // programFolder. A missing piece shows its "Not find ..." message and writes nothing. ExeMode
    // is 0 and the progress window hidden however it ends.
    void BuildNotebookExe(const std::string& path, const std::string& programFolder);

    // 1 while Create EXE's dialog asks for the executable's name, which the dialog reads
    // (through the reference, which lives as long as the controller).
    const int& ExeMode() const { return exeMode_; }
    void SetExeMode(int mode) { exeMode_ = mode; }

private:
    const TImageStore& images_;
    TStatusBar& status_;
    const TWindowDialogs& dialogs_;
    std::function<void()> closeHoverMenus_;
    int exeMode_ = 0;
};

}  // namespace kn
