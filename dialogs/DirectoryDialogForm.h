#pragma once

#include <sys/stat.h>
#include <QLabel>
#include <QLineEdit>

#include "dialogs/NewFolder.h"

#include "widgets/CaptionDrag.h"
#include "widgets/FramelessForm.h"
#include "widgets/Panel.h"
#include "widgets/ShellFolderTree.h"
#include "widgets/SpeedButton.h"

namespace kn {

// The folder picker: the user picks a folder in the tree or creates one, and confirms it with Ok
// (modal result 1); Cancel and the exit button give 2. The chosen folder travels in and out in
// DirectoryPath, which the caller sets before showing the picker. Create Folder makes one folder
// inside the chosen one and says why when it cannot; Ok with a folder that no longer exists says
// so and keeps the picker open. Created once and kept for the
// run; each showing starts from the caller's folder with "My New Folder" in the name box.
class TDirectoryDialogForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TDirectoryDialogForm(QWidget* parent = nullptr);

    TPanel* Face;
    TPanel* ToolsPanel;
    TSpeedButton* bt_Exit;
    QWidget* PanelFill;  // below the caption: the controls' positions count from here
    QLabel* Label1;
    QLineEdit* Edit1;
    TSpeedButton* bt_CreateFolder;
    TShellFolderTree* DirectTree;
    TSpeedButton *bt_Cancel, *bt_Ok;

    // The folder shown and chosen: set by the caller, by choosing a folder in the tree (with the
    // mouse or the keyboard) and by Create Folder.
    QString DirectoryPath;
    TCaptionDrag* Drag;  // DragActive, DragX, DragY
    // How Create Folder makes its folder (tests give failures the file system would).
    TMakeDirectory MakeDirectory = ::mkdir;

public slots:
    void FormShow();
    void DirectTreeClick();
    void bt_CreateFolderClick();
    void bt_OkClick();
    void bt_CancelClick();
    void bt_ExitClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool browsing_ = false;  // the picker itself is moving the tree's selection
};

}  // namespace kn
