#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <functional>
#include <vector>

#include "dialogs/NameKeyFilter.h"
#include "widgets/DesignLayout.h"
#include "widgets/ElidedLabel.h"
#include "widgets/FramelessForm.h"
#include "widgets/Panel.h"
#include "widgets/ShellFolderTree.h"
#include "widgets/SpeedButton.h"

namespace kn {

// The notebook file dialog: picks a notebook file to open, or a folder and a name to save a
// notebook (or a notebook executable) under. Created once and kept for the run, so the tree's
// folder and the name box keep their state between uses. The caller sets it up for opening or
// saving with its caption, and reads the modal result (1 save, 2 cancel, 6 open), NotebookPath,
// the chosen folder and the typed name. Its labels and buttons take the room their texts need in
// the desktop's fonts, the design's sizes being the least, and the dialog grows with them.
class TOpenSaveGeneralForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TOpenSaveGeneralForm(QWidget* parent = nullptr);

    // The caption, and the one of "Open" and "Save" that ends the dialog.
    void SetUpOpen(const QString& caption);
    void SetUpSave(const QString& caption);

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

    // The folder chosen in the tree (empty when none is) and the name box's text.
    QString ChosenFolder() const;
    QString TypedName() const;
    // The path a save command writes: the tree's folder, the name box's text and `extension`.
    // Empty when the tree has no folder or the name is not a bare file name (empty, ".", "..", or
    // holding "/", "\" or NUL).
    QString ComposedPath(const QString& extension) const;
    // What a save command keeps of the dialog once it closed with Save: the chosen folder and
    // the typed name, and `path`, the path it composed of them, as NotebookPath.
    void KeepSaveChoice(const QString& path);

    // The module's state: the listed folder with a trailing "/", followed by the clicked file's
    // name once a row is clicked; the dialog's result path; what the last save kept; the number
    // of files the last listing found.
    const QString& NotebookBrowsePath() const { return notebookBrowsePath_; }
    const QString& NotebookPath() const { return notebookPath_; }
    const QString& NotebookFolder() const { return notebookFolder_; }
    const QString& NotebookName() const { return notebookName_; }
    int NotebookFilesCount() const { return notebookFilesCount_; }

    // Asked by "Save" once a folder and a file name are chosen; false keeps the dialog open (the
    // caller asks there before a file is replaced). Not set: nothing is asked.
    std::function<bool()> ConfirmSave;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void FormShow();
    void ExplorerTree1Change();
    void ListBox1Click();
    void bt_OpenTextClick();
    void bt_SaveTextClick();
    void bt_CancelOpenClick();
    void bt_ExitClick();
    void bt_CreateFolderClick();
    void bt_DeleteFileClick();

private:
    void SetUp(const QString& caption, bool save);
    void Relist(int wantedRow);

    const int* exeMode_ = nullptr;
    bool relisting_ = false;
    bool fileClicked_ = false;  // a row of the current listing has been clicked

    TPanel* DrawPanel;
    TSpeedButton* bt_Exit;
    TElidedLabel *Label4, *Label7, *Label1;
    TShellFolderTree* ExplorerTree1;
    QListWidget* ListBox1;
    TPanel* Panel2;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    TNameKeyFilter* Edit2KeyFilter;
    TSpeedButton *bt_OpenText, *bt_SaveText;
    std::vector<QPixmap> ImageList1;

    QString notebookBrowsePath_;
    QString notebookPath_;
    QString notebookFolder_;
    QString notebookName_;
    int notebookFilesCount_ = 0;
};

}  // namespace kn
