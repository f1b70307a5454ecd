#pragma once

#include <sys/stat.h>

#include <QLineEdit>

#include "dialogs/NewFolder.h"
#include "widgets/FramelessForm.h"
#include "widgets/ShellFolderTree.h"

namespace kn {

// The folder picker: the user picks a folder in the tree or creates one, and confirms it with Ok
// (modal result 1); Cancel and the exit button give 2. The chosen folder travels in and out in
// DirectoryPath, which the caller sets before showing the picker; a remembered folder that is no
// longer there starts the picker at the nearest folder above it that still is. Create Folder
// makes one folder inside the chosen one; what cannot be done (no folder chosen, a folder that
// cannot be made, Ok with a folder that no longer exists) is reported as an error and keeps the
// picker open. Created once and kept for the run; each showing starts from the caller's folder
// with "My New Folder" in the name box. Its labels and buttons take the room their texts need in
// the desktop's fonts, the design's sizes being the least, and the picker grows with them.
class TDirectoryDialogForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TDirectoryDialogForm(QWidget* parent = nullptr);

    // The folder shown and chosen: set by the caller, by choosing a folder in the tree (with the
    // mouse or the keyboard) and by Create Folder.
    const QString& DirectoryPath() const { return directoryPath_; }
    void SetDirectoryPath(const QString& path) { directoryPath_ = path; }

    // How Create Folder makes its folder (tests give failures the file system would).
    TMakeDirectory MakeDirectory = ::mkdir;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void FormShow();
    void DirectTreeClick();
    void bt_CreateFolderClick();
    void bt_OkClick();
    void bt_CancelClick();
    void bt_ExitClick();

private:
    QString directoryPath_;
    bool browsing_ = false;  // the picker itself is moving the tree's selection
    QLineEdit* Edit1;
    TShellFolderTree* DirectTree;
};

}  // namespace kn
