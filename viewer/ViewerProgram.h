#pragma once

#include <memory>

#include "dialogs/AboutBox.h"
#include "dialogs/DirectoryDialogForm.h"
#include "dialogs/InfoForm.h"
#include "dialogs/PrintForm.h"
#include "dialogs/SaveDialogForm.h"
#include "dialogs/TransparentForm.h"
#include "mainwindow/MainForm.h"
#include "viewer/ViewerWindow.h"

namespace kn {

// What the viewer's About box says a published notebook needs to run: an x86-64 Linux with the
// build machine's GNU C library or a newer one, and an X11 or Wayland desktop.
QString ViewerRequirementsText();

// The viewer's windows, created once at start-up in this order (the main window first) and kept
// for the whole run. The viewer has no notebook file dialog.
class TViewerProgram {
public:
    TViewerProgram();
    ~TViewerProgram();
    TViewerProgram(const TViewerProgram&) = delete;
    TViewerProgram& operator=(const TViewerProgram&) = delete;

    // A normal close asked for from outside (SIGTERM): a modal box open at that moment is closed
    // as by Esc, then the main window closes, which ends the program.
    void Terminate();

    std::unique_ptr<TMainForm> MainForm;
    TSaveDialogForm* SaveDialogForm;
    TPrintForm* PrintForm;
    TInfoForm* InfoForm;
    TTransparentForm* TransparentForm;
    TAboutBox* AboutBox;
    TDirectoryDialogForm* DirectoryDialogForm;
};

}  // namespace kn
