/*
 * An open-or-save dialog for notebook files: the folder tree on the left drives a listing of that
 * folder's files of one extension on the right, and clicking a row fills the path, name and size
 * fields. Every change of folder and every showing goes through Relist, which clears all fields,
 * lists again and clicks a row; relisting_ keeps the row changes it makes itself from being
 * handled as clicks. SetUpOpen or SetUpSave sets the caption and which of Open and Save shows
 * before the dialog runs. Open ends with result 6, Save with 1 (2 for an empty browse path) and
 * Cancel with 2; the chosen path is left in notebookPath_.
 */
#include "dialogs/OpenSaveGeneralForm.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QShowEvent>

#include "dialogs/DialogParts.h"
#include "dialogs/FileListing.h"
#include "dialogs/NewFolder.h"
#include "notebook/NotebookListing.h"
#include "platform/base/ErrorGuard.h"
#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"
#include "widgets/Trash.h"

namespace kn {
namespace {

constexpr QSize kClientSize(506, 411);

}  // namespace

TOpenSaveGeneralForm::TOpenSaveGeneralForm(QWidget* parent)
    : TFramelessForm(parent, QStringLiteral("OpenSaveGeneralForm"), kClientSize) {
    TDesignLayout* face = MakeDialogFace(this, kClientSize);
    const TCaptionParts caption =
        MakeCaptionPanel(*face, BgrColor(4755712), QStringLiteral("Open Notebook"));
    DrawPanel = caption.Panel;
    bt_Exit = caption.Exit;

    // Index 0 is the notebook row icon and index 1 the executable's, the values RowIcon returns.
    ImageList1 = {MakeGlyph(Glyph::Notebook, 16, FormColor()),
                  MakeGlyph(Glyph::CreateExe, 16, FormColor())};

    MakeDialogLabel(*face, "Label2", QStringLiteral("Disks & Folders:"), QRect(8, 28, 200, 15));
    MakeDialogLabel(*face, "Label3", QStringLiteral("Notebook Files:"), QRect(256, 28, 120, 15));
    Label7 = MakeElidedLabel(*face, "Label7", QRect(376, 28, 120, 15),
                             Qt::AlignRight | Qt::AlignVCenter);

    ExplorerTree1 = new TShellFolderTree(face->parentWidget(), QStringLiteral("ExplorerTree1"));
    face->Place(ExplorerTree1, QRect(7, 44, 241, 244));

    ListBox1 = MakeFileList(*face, "ListBox1", QRect(255, 44, 241, 244));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate asks RowIcon for each row's index into ImageList1.
    ListBox1->setItemDelegate(new TIconRowDelegate(
        ListBox1, &ImageList1, [this](const QString& name) { return RowIcon(name); }));
    // Relist shows this panel over the list whenever there is no folder or no listed file.
    Panel2 = MakeEmptyListPanel(*face, QRect(267, 125, 217, 81));

    MakeDialogLabel(*face, "Label5", QStringLiteral("Path:"), QRect(8, 292, 30, 15));
    Label4 = MakeElidedLabel(*face, "Label4", QRect(40, 292, 457, 15));

    Edit1 = MakeEditBox(*face, "Edit1", QRect(7, 312, 218, 21));
    TSpeedButton* createFolder =
        MakeGlyphButton(*face, "bt_CreateFolder", QStringLiteral("Create New Folder"),
                        MakeGlyph(Glyph::AddImages, 16, FormColor()), QRect(226, 312, 22, 21));
    Label1 = MakeElidedLabel(*face, "Label1", QRect(256, 314, 181, 15));
    TSpeedButton* deleteFile =
        MakeGlyphButton(*face, "bt_DeleteFile", QStringLiteral("Delete File"),
                        MakeGlyph(Glyph::Remove, 16, FormColor()), QRect(474, 312, 22, 21));

    MakeDialogLabel(*face, "Label8", QStringLiteral("File Name:"), QRect(8, 342, 120, 15));
    Edit2 = MakeEditBox(*face, "Edit2", QRect(7, 358, 241, 21));
    // The filter becomes Edit2's validator; SetText puts the default name in unfiltered, and only
    // later typing is filtered.
    Edit2KeyFilter = new TNameKeyFilter(Edit2);
    Edit2KeyFilter->SetText(QStringLiteral("My Notebook"));

    // Open and Save share one place; SetUp shows exactly one of them.
    bt_OpenText =
        MakeTextButton(*face, "bt_OpenText", QStringLiteral("Open"), QRect(350, 372, 70, 30));
    bt_SaveText =
        MakeTextButton(*face, "bt_SaveText", QStringLiteral("Save"), QRect(350, 372, 70, 30));
    bt_SaveText->hide();  // the caller shows one of the two
    TSpeedButton* cancel =
        MakeTextButton(*face, "bt_CancelOpen", QStringLiteral("Cancel"), QRect(426, 372, 70, 30));
    SetFace(face->parentWidget());

    connect(ExplorerTree1, &TShellFolderTree::Change, this,
            &TOpenSaveGeneralForm::ExplorerTree1Change);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (!relisting_)
            ListBox1Click();
    });
    // Not guarded by relisting_: clicking the row that is already current raises no row change,
    // yet must still fill the fields.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(bt_OpenText, &QAbstractButton::clicked, this, &TOpenSaveGeneralForm::bt_OpenTextClick);
    connect(bt_SaveText, &QAbstractButton::clicked, this, &TOpenSaveGeneralForm::bt_SaveTextClick);
    connect(cancel, &QAbstractButton::clicked, this, &TOpenSaveGeneralForm::bt_CancelOpenClick);
    connect(bt_Exit, &QAbstractButton::clicked, this, &TOpenSaveGeneralForm::bt_ExitClick);
    connect(createFolder, &QAbstractButton::clicked, this,
            &TOpenSaveGeneralForm::bt_CreateFolderClick);
    connect(deleteFile, &QAbstractButton::clicked, this, &TOpenSaveGeneralForm::bt_DeleteFileClick);
}

void TOpenSaveGeneralForm::SetUpOpen(const QString& caption) {
    SetUp(caption, false);
}

void TOpenSaveGeneralForm::SetUpSave(const QString& caption) {
    SetUp(caption, true);
}

void TOpenSaveGeneralForm::SetUp(const QString& caption, bool save) {
    DrawPanel->SetCaption(caption, Qt::AlignLeft | Qt::AlignVCenter, 8);
    bt_OpenText->setVisible(!save);
    bt_SaveText->setVisible(save);
}

QString TOpenSaveGeneralForm::ChosenFolder() const {
    return ExplorerTree1->SelectedPath();
}

QString TOpenSaveGeneralForm::TypedName() const {
    return Edit2->text();
}

void TOpenSaveGeneralForm::KeepSaveChoice(const QString& path) {
    notebookFolder_ = ChosenFolder();
    notebookName_ = TypedName();
    notebookPath_ = path;
}

// ExeMode 1 lists ".exe" files and every other mode ".kvb"; both are lower case, matching what
// LowerExtension returns.
QString TOpenSaveGeneralForm::ListedExtension() const {
    return ExeMode() == 1 ? QStringLiteral(".exe") : QStringLiteral(".kvb");
}

// The extension is compared lower-cased: "Trip.KVB" in a ".kvb" listing gets icon 0, "Tool.exe" in
// exe mode gets 1, any other name -1.
int TOpenSaveGeneralForm::RowIcon(const QString& name) const {
    if (LowerExtension(name) != ListedExtension())
        return -1;
    return ExeMode() == 1 ? 1 : 0;
}

void TOpenSaveGeneralForm::ListNotebookFiles(const QString& folder, QListWidget* rows) {
    // The count starts at 0 on each call and counts only the rows this call adds.
    notebookFilesCount_ = 0;
    for (const std::string& name :
         kn::ListNotebookFiles(folder.toStdString(), ListedExtension().toStdString())) {
        rows->addItem(QString::fromStdString(name));
        ++notebookFilesCount_;
    }
}

void TOpenSaveGeneralForm::showEvent(QShowEvent* event) {
    TFramelessForm::showEvent(event);
    if (event->spontaneous())
        return;  // the desktop showing it again (after a minimize) is no new use of the dialog
    MoveToDesktopCentre();
    FormShow();
}

void TOpenSaveGeneralForm::FormShow() {
    Edit1->setText(QStringLiteral("My New Folder"));
    // Folders made or removed since the last use show as they are now; the chosen folder stays.
    ExplorerTree1->Refresh();
    // Each showing starts at the first file of the chosen folder.
    Relist(0);
}

void TOpenSaveGeneralForm::ExplorerTree1Change() {
    // A newly chosen folder always starts at its first file.
    Relist(0);
}

void TOpenSaveGeneralForm::Relist(int wantedRow) {
    // The clears run with relisting_ set, so the row changes they raise are not taken as clicks;
    // fileClicked_ is reset so Open and Delete refuse until a row is clicked.
    relisting_ = true;
    Label7->clear();
    Label4->clear();
    // The size shown belongs to a clicked file of this listing only: a folder without files of
    // the kind listed shows none.
    Label1->clear();
    ListBox1->clear();
    relisting_ = false;
    fileClicked_ = false;

    const QString folder = ExplorerTree1->SelectedPath();
    // With no folder selected only the empty-list panel shows; the count and path stay blank.
    if (folder.isEmpty()) {
        Panel2->show();
        return;
    }
    // Until a row is clicked the browse path names the folder itself, with a trailing slash; Open
    // relies on fileClicked_ to refuse it.
    notebookBrowsePath_ = WithTrailingSlash(folder);
    Label4->setText(notebookBrowsePath_);

    relisting_ = true;
    ListNotebookFiles(notebookBrowsePath_, ListBox1);
    relisting_ = false;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Label7->setText(QStringLiteral("Files Count: %1").arg(notebookFilesCount_));

    if (ListBox1->count() == 0) {
        Panel2->show();
        return;
    }
    Panel2->hide();
    relisting_ = true;
    // The wanted row is clamped to the last: after deleting the last of five files Relist asks for
    // row 4, the list now has four rows, and row 3 is chosen.
    ListBox1->setCurrentRow(std::min(wantedRow, ListBox1->count() - 1));
    relisting_ = false;
    // Called directly because the guarded setCurrentRow above raises no click.
    ListBox1Click();
}

void TOpenSaveGeneralForm::ListBox1Click() {
    // With no current row the fields stay as Relist left them.
    QListWidgetItem* row = ListBox1->currentItem();
    if (!row)
        return;
    const QString name = row->text();
    // Built from the tree's folder rather than the earlier browse path, which may already end in a
    // file name.
    notebookBrowsePath_ = WithTrailingSlash(ExplorerTree1->SelectedPath()) + name;
    Label4->setText(notebookBrowsePath_);

    // The name box gets the name as NameForNameBox gives it for the listed extension, set through
    // the key filter's SetText so it is not filtered.
    Edit2KeyFilter->SetText(QString::fromStdString(
        NameForNameBox(name.toStdString(), ListedExtension().toStdString())));
    // The size text uses the system locale's decimal point.
    Label1->setText(QString::fromStdString(FileSizeText(
        notebookBrowsePath_.toStdString(), QLocale::system().decimalPoint().toStdString())));
    fileClicked_ = true;
}

void TOpenSaveGeneralForm::bt_OpenTextClick() {
    // Only a file of the listing opens: with nothing clicked the path names a folder, and the
    // dialog stays open instead of handing the folder to the open command.
    if (!fileClicked_ || !QFileInfo(notebookBrowsePath_).isFile()) {
        ShowMessage("Choose a notebook file first.");
        return;
    }
    // Result 6 tells the caller a file was chosen to open; the path is in notebookPath_.
    notebookPath_ = notebookBrowsePath_;
    done(6);
}

void TOpenSaveGeneralForm::bt_SaveTextClick() {
    if (ExplorerTree1->SelectedPath().isEmpty()) {
        ShowMessage("Choose a folder first.");
        return;
    }
    // A name that could not stand as one file name (text the program put there, or anything the
    // key filter let through) keeps the dialog open.
    const QString name = Edit2->text();
    // Without a name the command would end as if cancelled, and the user would think it saved.
    if (name.isEmpty()) {
        ShowMessage("Type a name first.");
        return;
    }
    if (!IsBareFileName(name.toStdString()))
        return;
    // ConfirmSave is optional; when it is set and returns false, the dialog stays open.
    if (ConfirmSave && !ConfirmSave())
        return;
    // The path handed back is the browse path, that is the folder with a trailing slash or the
    // last clicked file; the typed name is not in it, and ComposedPath joins folder, name and
    // extension.
    notebookPath_ = notebookBrowsePath_;
    done(notebookPath_.isEmpty() ? 2 : 1);
}

void TOpenSaveGeneralForm::bt_CancelOpenClick() {
    done(2);
}

void TOpenSaveGeneralForm::bt_ExitClick() {
    close();
}

QString TOpenSaveGeneralForm::ComposedPath(const QString& extension) const {
    const QString folder = ExplorerTree1->SelectedPath();
    const std::string name = Edit2->text().toStdString();
    // An empty string when no folder is chosen or the typed name is not a bare file name.
    if (folder.isEmpty() || !IsBareFileName(name))
        return QString();
    return QString::fromStdString(
        ComposeNotebookPath(folder.toStdString(), name, extension.toStdString()));
}

void TOpenSaveGeneralForm::bt_CreateFolderClick() {
    const QString folder = ExplorerTree1->SelectedPath();
    // Without a chosen folder the button does nothing and shows no message.
    if (folder.isEmpty())
        return;
    // As with the image file dialog: one folder inside the chosen one, or a message saying why
    // not, and the tree then does not move.
    RunGuarded([&] {
        // A throw here skips Refresh and BrowseTo; an existing folder of that name is browsed to
        // as though it had just been made.
        const QString created = CreateChildFolder(folder, Edit1->text(), ::mkdir);
        ExplorerTree1->Refresh();
        ExplorerTree1->BrowseTo(created);
    });
}

void TOpenSaveGeneralForm::bt_DeleteFileClick() {
    // Deleting needs a clicked row of a non-empty listing, so Label4 then holds that file's full
    // path.
    if (ListBox1->count() == 0 || !fileClicked_)
        return;
    const int row = ListBox1->currentRow();
    // The path is the one ListBox1Click put into Label4.
    MoveFileToTrash(Label4->text());
    // Relisting at the old row selects the file that took its place, or the new last row; a
    // current row of -1 is raised to 0.
    Relist(std::max(row, 0));
}

}  // namespace kn
