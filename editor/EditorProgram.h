#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dialogs/AboutBox.h"
#include "dialogs/DirectoryDialogForm.h"
#include "dialogs/InfoForm.h"
#include "dialogs/OpenSaveGeneralForm.h"
#include "dialogs/PrintForm.h"
#include "dialogs/SaveDialogForm.h"
#include "dialogs/TransparentForm.h"
#include "mainwindow/MainForm.h"

namespace kn {

// The editor's windows, created once at start-up in this order (the main window first) and
// kept for the whole run. The dialogs belong to the main window and go with it. At start-up the
// folders that killed runs of the programs left under the cache root are removed.
class TEditorProgram {
public:
    // `arguments` is the command line after the program name.
    explicit TEditorProgram(std::vector<std::string> arguments);
    ~TEditorProgram();
    TEditorProgram(const TEditorProgram&) = delete;
    TEditorProgram& operator=(const TEditorProgram&) = delete;

    // A normal close asked for from outside (SIGTERM): a modal box or dialog open at that
    // moment is closed as by Esc, then the main window closes without asking to save, which
    // ends the program.
    void Terminate();

    std::unique_ptr<TMainForm> MainForm;
    TInfoForm* InfoForm;
    TOpenSaveGeneralForm* OpenSaveGeneralForm;
    TTransparentForm* TransparentForm;
    TSaveDialogForm* SaveDialogForm;
    TPrintForm* PrintForm;
    TAboutBox* AboutBox;
    TDirectoryDialogForm* DirectoryDialogForm;
};

}  // namespace kn
