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
    Face = MakeDialogFace(this, kClientSize);
    const TCaptionParts caption = MakeCaptionPanel(Face, kClientSize.width(), BgrColor(4755712),
                                                   QStringLiteral("Open Notebook"));
    DrawPanel = caption.Panel;
    bt_Exit = caption.Exit;
    Drag = caption.Drag;

    ImageList1 = {MakeGlyph(Glyph::Notebook, 16, FormColor()),
                  MakeGlyph(Glyph::CreateExe, 16, FormColor())};

    Label2 =
        MakeDialogLabel(Face, "Label2", QStringLiteral("Disks & Folders:"), QRect(8, 28, 200, 15));
    Label3 =
        MakeDialogLabel(Face, "Label3", QStringLiteral("Notebook Files:"), QRect(256, 28, 120, 15));
    Label7 = MakeDialogLabel(Face, "Label7", QString(), QRect(376, 28, 120, 15),
                             Qt::AlignRight | Qt::AlignVCenter);

    ExplorerTree1 = new TShellFolderTree(Face, QStringLiteral("ExplorerTree1"));
    ExplorerTree1->setGeometry(7, 44, 241, 244);

    ListBox1 = MakeFileList(Face, "ListBox1", QRect(255, 44, 241, 244));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setItemDelegate(new TIconRowDelegate(
        ListBox1, &ImageList1, [this](const QString& name) { return RowIcon(name); }));
    Panel2 = MakeEmptyListPanel(Face, QRect(267, 125, 217, 81));

    Label5 = MakeDialogLabel(Face, "Label5", QStringLiteral("Path:"), QRect(8, 292, 30, 15));
    Label4 = MakeElidedLabel(Face, "Label4", QRect(40, 292, 457, 15));

    Edit1 = new QLineEdit(Face);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(7, 312, 218, 21);
    bt_CreateFolder =
        MakeGlyphButton(Face, "bt_CreateFolder", QStringLiteral("Create New Folder"),
                        MakeGlyph(Glyph::AddImages, 16, FormColor()), QRect(226, 312, 22, 21));
    Label1 = MakeDialogLabel(Face, "Label1", QString(), QRect(256, 314, 181, 15));
    bt_DeleteFile =
        MakeGlyphButton(Face, "bt_DeleteFile", QStringLiteral("Delete File"),
                        MakeGlyph(Glyph::Remove, 16, FormColor()), QRect(474, 312, 22, 21));

    Label8 = MakeDialogLabel(Face, "Label8", QStringLiteral("File Name:"), QRect(8, 342, 120, 15));
    Edit2 = new QLineEdit(Face);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(7, 358, 241, 21);
    Edit2KeyFilter = new TNameKeyFilter(Edit2);
    Edit2KeyFilter->SetText(QStringLiteral("My Notebook"));

    bt_OpenText =
        MakeTextButton(Face, "bt_OpenText", QStringLiteral("Open"), QRect(350, 372, 70, 30));
    bt_SaveText =
        MakeTextButton(Face, "bt_SaveText", QStringLiteral("Save"), QRect(350, 372, 70, 30));
    bt_SaveText->hide();  // the caller shows one of the two
    bt_CancelOpen =
        MakeTextButton(Face, "bt_CancelOpen", QStringLiteral("Cancel"), QRect(426, 372, 70, 30));

    connect(ExplorerTree1, &TShellFolderTree::Change, this,
            &TOpenSaveGeneralForm::ExplorerTree1Change);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (!relisting_)
            ListBox1Click();
    });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(bt_OpenText, &QAbstractButton::clicked, this, &TOpenSaveGeneralForm::bt_OpenTextClick);
    connect(bt_SaveText, &QAbstractButton::clicked, this, &TOpenSaveGeneralForm::bt_SaveTextClick);
    connect(bt_CancelOpen, &QAbstractButton::clicked, this,
            &TOpenSaveGeneralForm::bt_CancelOpenClick);
    connect(bt_Exit, &QAbstractButton::clicked, this, &TOpenSaveGeneralForm::bt_ExitClick);
    connect(bt_CreateFolder, &QAbstractButton::clicked, this,
            &TOpenSaveGeneralForm::bt_CreateFolderClick);
    connect(bt_DeleteFile, &QAbstractButton::clicked, this,
            &TOpenSaveGeneralForm::bt_DeleteFileClick);
}

QString TOpenSaveGeneralForm::ListedExtension() const {
    return ExeMode() == 1 ? QStringLiteral(".exe") : QStringLiteral(".kvb");
}

int TOpenSaveGeneralForm::RowIcon(const QString& name) const {
    if (LowerExtension(name) != ListedExtension())
        return -1;
    return ExeMode() == 1 ? 1 : 0;
}

void TOpenSaveGeneralForm::ListNotebookFiles(const QString& folder, QListWidget* rows) {
    NotebookFilesCount = 0;
    for (const std::string& name :
         kn::ListNotebookFiles(folder.toStdString(), ListedExtension().toStdString())) {
        rows->addItem(QString::fromStdString(name));
        ++NotebookFilesCount;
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
    Relist(0);
}

void TOpenSaveGeneralForm::ExplorerTree1Change() {
    Relist(0);
}

void TOpenSaveGeneralForm::Relist(int wantedRow) {
    relisting_ = true;
    Label7->clear();
    Label4->clear();
    ListBox1->clear();
    relisting_ = false;
    fileClicked_ = false;

    const QString folder = ExplorerTree1->SelectedPath();
    if (folder.isEmpty()) {
        Panel2->show();
        return;
    }
    NotebookBrowsePath = WithTrailingSlash(folder);
    Label4->setText(NotebookBrowsePath);

    relisting_ = true;
    ListNotebookFiles(NotebookBrowsePath, ListBox1);
    relisting_ = false;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Label7->setText(QStringLiteral("Files Count: %1").arg(NotebookFilesCount));

    if (ListBox1->count() == 0) {
        Panel2->show();
        return;
    }
    Panel2->hide();
    relisting_ = true;
    ListBox1->setCurrentRow(std::min(wantedRow, ListBox1->count() - 1));
    relisting_ = false;
    ListBox1Click();
}

void TOpenSaveGeneralForm::ListBox1Click() {
    QListWidgetItem* row = ListBox1->currentItem();
    if (!row)
        return;
    const QString name = row->text();
    NotebookBrowsePath = WithTrailingSlash(ExplorerTree1->SelectedPath()) + name;
    Label4->setText(NotebookBrowsePath);

    Edit2KeyFilter->SetText(QString::fromStdString(
        NameForNameBox(name.toStdString(), ListedExtension().toStdString())));
    Label1->setText(QString::fromStdString(FileSizeText(
        NotebookBrowsePath.toStdString(), QLocale::system().decimalPoint().toStdString())));
    fileClicked_ = true;
}

void TOpenSaveGeneralForm::bt_OpenTextClick() {
    // Only a file of the listing opens: with nothing clicked the path names a folder, and the
    // dialog stays open instead of handing the folder to the open command.
    if (!fileClicked_ || !QFileInfo(NotebookBrowsePath).isFile()) {
        ShowMessage("Choose a notebook file first.");
        return;
    }
    NotebookPath = NotebookBrowsePath;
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
    if (ConfirmSave && !ConfirmSave())
        return;
    NotebookPath = NotebookBrowsePath;
    done(NotebookPath.isEmpty() ? 2 : 1);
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
    if (folder.isEmpty() || !IsBareFileName(name))
        return QString();
    return QString::fromStdString(
        ComposeNotebookPath(folder.toStdString(), name, extension.toStdString()));
}

void TOpenSaveGeneralForm::bt_CreateFolderClick() {
    const QString folder = ExplorerTree1->SelectedPath();
    if (folder.isEmpty())
        return;
    // As with the image file dialog: one folder inside the chosen one, or a message saying why
    // not, and the tree then does not move.
    RunGuarded([&] {
        const QString created = CreateChildFolder(folder, Edit1->text(), ::mkdir);
        ExplorerTree1->Refresh();
        ExplorerTree1->BrowseTo(created);
    });
}

void TOpenSaveGeneralForm::bt_DeleteFileClick() {
    if (ListBox1->count() == 0 || !fileClicked_)
        return;
    const int row = ListBox1->currentRow();
    MoveFileToTrash(Label4->text());
    Relist(std::max(row, 0));
}

}  // namespace kn
