#include "dialogs/DirectoryDialogForm.h"

#include <QDir>
#include <QFileInfo>
#include <QShowEvent>

#include "dialogs/DialogParts.h"
#include "dialogs/NewFolder.h"
#include "platform/base/Error.h"
#include "platform/base/Notifier.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace kn {
namespace {

constexpr QSize kClientSize(389, 470);
constexpr int kCaptionHeight = 28;

}  // namespace

TDirectoryDialogForm::TDirectoryDialogForm(QWidget* parent)
    : TFramelessForm(parent, QStringLiteral("DirectoryDialogForm"), kClientSize) {
    setWindowTitle(QStringLiteral("Select or Create Directory"));
    Face = MakeDialogFace(this, kClientSize);

    ToolsPanel = new TPanel(Face, QStringLiteral("ToolsPanel"));
    ToolsPanel->setGeometry(0, 0, kClientSize.width(), kCaptionHeight);
    ToolsPanel->SetGradient(Qt::white, QColor(255, 228, 202));
    ToolsPanel->setFont(CaptionFont(15, true, true));
    ToolsPanel->SetCaption(QStringLiteral("Select Folder..."), Qt::AlignLeft | Qt::AlignVCenter, 8);
    ToolsPanel->SetCaptionColor(QColor(0, 145, 72));
    Drag = new TCaptionDrag(ToolsPanel);
    bt_Exit = MakeGlyphButton(ToolsPanel, "bt_Exit", QStringLiteral("Quit"),
                              MakeGlyph(Glyph::Exit, 18, FormColor()),
                              QRect(kClientSize.width() - 30, 0, 30, kCaptionHeight));

    PanelFill = new QWidget(Face);
    PanelFill->setObjectName(QStringLiteral("PanelFill"));
    PanelFill->setGeometry(0, kCaptionHeight, kClientSize.width(),
                           kClientSize.height() - kCaptionHeight);
    Label1 = MakeDialogLabel(
        PanelFill, "Label1",
        QStringLiteral(
            "To create a new folder, enter the new folder name and click Create Folder."),
        QRect(21, 8, 365, 15));
    // Plain type: the sentence is to fit the width of the picker on one line.
    Label1->setFont(CaptionFont(12));
    Edit1 = new QLineEdit(PanelFill);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(51, 30, 193, 21);
    bt_CreateFolder = MakeTextButton(PanelFill, "bt_CreateFolder", QStringLiteral("Create Folder"),
                                     QRect(249, 28, 110, 25));
    DirectTree = new TShellFolderTree(PanelFill, QStringLiteral("DirectTree"));
    DirectTree->setGeometry(10, 60, 370, 329);
    bt_Cancel =
        MakeTextButton(PanelFill, "bt_Cancel", QStringLiteral("Cancel"), QRect(90, 401, 97, 33));
    bt_Ok = MakeTextButton(PanelFill, "bt_Ok", QStringLiteral("Ok"), QRect(202, 401, 97, 33));

    connect(bt_Exit, &QAbstractButton::clicked, this, &TDirectoryDialogForm::bt_ExitClick);
    connect(bt_CreateFolder, &QAbstractButton::clicked, this,
            &TDirectoryDialogForm::bt_CreateFolderClick);
    connect(bt_Cancel, &QAbstractButton::clicked, this, &TDirectoryDialogForm::bt_CancelClick);
    connect(bt_Ok, &QAbstractButton::clicked, this, &TDirectoryDialogForm::bt_OkClick);
    // A folder reached with the keyboard is chosen as one clicked with the mouse is.
    connect(DirectTree, &QTreeWidget::itemClicked, this, &TDirectoryDialogForm::DirectTreeClick);
    connect(DirectTree, &TShellFolderTree::Change, this, [this] {
        if (!browsing_)
            DirectTreeClick();
    });
}

void TDirectoryDialogForm::showEvent(QShowEvent* event) {
    TFramelessForm::showEvent(event);
    if (event->spontaneous())
        return;  // the desktop showing it again is no new use
    MoveToOwnerCentre();
    FormShow();
}

void TDirectoryDialogForm::FormShow() {
    browsing_ = true;
    DirectTree->Refresh();
    // Nothing stays selected from an earlier use when the caller's folder is not in the tree.
    if (!DirectTree->BrowseTo(DirectoryPath))
        DirectTree->setCurrentItem(nullptr);
    browsing_ = false;
    Edit1->setText(QStringLiteral("My New Folder"));
}

void TDirectoryDialogForm::DirectTreeClick() {
    DirectoryPath = DirectTree->SelectedPath();
}

void TDirectoryDialogForm::bt_CreateFolderClick() {
    // Without a chosen folder the new one would be made at the root of the file system.
    if (DirectoryPath.isEmpty()) {
        ShowMessage("Choose a folder first.");
        return;
    }
    QString made;
    try {
        made = CreateChildFolder(DirectoryPath, Edit1->text(), MakeDirectory);
    } catch (const Error& e) {
        // The tree and the chosen folder stay as they were.
        ShowMessage(e.what());
        return;
    }
    DirectoryPath = made;
    browsing_ = true;
    DirectTree->Refresh();
    DirectTree->BrowseTo(DirectoryPath);
    browsing_ = false;
}

void TDirectoryDialogForm::bt_OkClick() {
    // Confirming no folder would let the caller write where the user never chose.
    if (DirectoryPath.isEmpty()) {
        ShowMessage("Choose a folder first.");
        return;
    }
    // A remembered folder may have been removed since; the caller's write would only fail.
    if (!QFileInfo(DirectoryPath).isDir()) {
        ShowMessage("The folder \"" + DirectoryPath.toStdString() + "\" no longer exists.");
        return;
    }
    done(1);
}

void TDirectoryDialogForm::bt_CancelClick() {
    done(2);
}

void TDirectoryDialogForm::bt_ExitClick() {
    close();
}

}  // namespace kn
