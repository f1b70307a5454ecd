#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <cstdint>
#include <functional>
#include <vector>

#include "dialogs/NameKeyFilter.h"
#include "widgets/CaptionDrag.h"
#include "widgets/FramelessForm.h"
#include "widgets/Panel.h"
#include "widgets/ShellFolderTree.h"
#include "widgets/SpeedButton.h"

namespace kn {

// The notebook file dialog: picks a notebook file to open, or a folder and a name to save a
// notebook (or a notebook executable) under. Created once and kept for the run, so the tree's
// folder and the name box keep their state between uses. The caller sets the caption, shows
// bt_OpenText or bt_SaveText, and reads the modal result (1 save, 2 cancel, 6 open), NotebookPath,
// the tree's folder and Edit2.
class TOpenSaveGeneralForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TOpenSaveGeneralForm(QWidget* parent = nullptr);

    // The main window's ExeMode: while it is 1 the dialog lists ".exe" files instead of ".kvb"
    // files. Until bound the dialog lists ".kvb" files.
    void BindExeMode(const int* exeMode) { exeMode_ = exeMode; }
    int ExeMode() const { return exeMode_ ? *exeMode_ : 0; }
    // ".kvb", or ".exe" while ExeMode is 1.
    QString ListedExtension() const;

    // Fills `rows` with the listed files of `folder` and counts them in NotebookFilesCount.
    void ListNotebookFiles(const QString& folder, QListWidget* rows);
    // The row icon of ImageList1 for a name: 0 a notebook, 1 an executable, -1 none.
    int RowIcon(const QString& name) const;

    // The path a save command writes: the tree's folder, the name box's text and `extension`.
    // Empty when the tree has no folder or the name is not a bare file name (empty, ".", "..", or
    // holding "/", "\" or NUL).
    QString ComposedPath(const QString& extension) const;

    TPanel* Face;
    TPanel* DrawPanel;
    TSpeedButton* bt_Exit;
    QLabel *Label5, *Label4, *Label2, *Label3, *Label7, *Label1, *Label8;
    TShellFolderTree* ExplorerTree1;
    QListWidget* ListBox1;
    TPanel* Panel2;
    QLineEdit* Edit1;
    TSpeedButton *bt_CreateFolder, *bt_DeleteFile;
    QLineEdit* Edit2;
    TNameKeyFilter* Edit2KeyFilter;
    TSpeedButton *bt_CancelOpen, *bt_OpenText, *bt_SaveText;
    std::vector<QPixmap> ImageList1;

    // Asked by "Save" once a folder and a file name are chosen; false keeps the dialog open (the
    // caller asks there before a file is replaced). Not set: nothing is asked.
    std::function<bool()> ConfirmSave;

    // The module's state.
    QString NotebookBrowsePath;
    QString NotebookPath;
    QString NotebookFolder;
    QString NotebookName;
    int NotebookFilesCount = 0;
    TCaptionDrag* Drag;  // DragActive, DragX, DragY

public slots:
    void FormShow();
    void ExplorerTree1Change();
    void ListBox1Click();
    void bt_OpenTextClick();
    void bt_SaveTextClick();
    void bt_CancelOpenClick();
    void bt_ExitClick();
    void bt_CreateFolderClick();
    void bt_DeleteFileClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Relist(int wantedRow);

    const int* exeMode_ = nullptr;
    bool relisting_ = false;
    bool fileClicked_ = false;  // a row of the current listing has been clicked
};

}  // namespace kn
