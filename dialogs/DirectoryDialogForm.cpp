#include "dialogs/DirectoryDialogForm.h"

#include <QDir>
#include <QFileInfo>
#include <QShowEvent>

#include "dialogs/DialogParts.h"
#include "dialogs/NewFolder.h"
#include "platform/base/Error.h"
#include "platform/base/ErrorGuard.h"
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
    TDesignLayout* face = MakeDialogFace(this, kClientSize);

    auto* tools = new TPanel(face->parentWidget(), QStringLiteral("ToolsPanel"));
    tools->SetGradient(Qt::white, QColor(255, 228, 202));
    tools->setFont(CaptionFont(15, true, true));
    tools->SetCaption(QStringLiteral("Select Folder..."), Qt::AlignLeft | Qt::AlignVCenter, 8);
    tools->SetCaptionColor(QColor(0, 145, 72));
    (new TCaptionDrag(tools))->setObjectName(QStringLiteral("Drag"));
    const int width = kClientSize.width();
    TDesignLayout* caption =
        face->PlaceContainer(tools, QRect(0, 0, width, kCaptionHeight), DesignAnchor::Span);
    caption->Reserve(QRect(0, 0, width - 30, kCaptionHeight),
                     [tools] { return tools->CaptionSize(); });
    auto* exit = new TSpeedButton(tools, QStringLiteral("bt_Exit"));
    exit->SetHint(QStringLiteral("Quit"));
    exit->SetGlyph(MakeGlyph(Glyph::Exit, 18, FormColor()));
    caption->Place(exit, QRect(width - 30, 0, 30, kCaptionHeight), DesignAnchor::Right);

    auto* fill = new QWidget(face->parentWidget());
    fill->setObjectName(QStringLiteral("PanelFill"));
    TDesignLayout* controls = face->PlaceContainer(
        fill, QRect(0, kCaptionHeight, width, kClientSize.height() - kCaptionHeight),
        DesignAnchor::Span);
    QLabel* hint = MakeDialogLabel(
        *controls, "Label1",
        QStringLiteral(
            "To create a new folder, enter the new folder name and click Create Folder."),
        QRect(21, 8, 365, 15));
    // Plain type: the sentence is to fit the width of the picker on one line.
    hint->setFont(CaptionFont(12));
    Edit1 = MakeEditBox(*controls, "Edit1", QRect(51, 30, 193, 21));
    TSpeedButton* createFolder = MakeTextButton(
        *controls, "bt_CreateFolder", QStringLiteral("Create Folder"), QRect(249, 28, 110, 25));
    DirectTree = new TShellFolderTree(fill, QStringLiteral("DirectTree"));
    controls->Place(DirectTree, QRect(10, 60, 370, 329));
    TSpeedButton* cancel =
        MakeTextButton(*controls, "bt_Cancel", QStringLiteral("Cancel"), QRect(90, 401, 97, 33));
    TSpeedButton* ok =
        MakeTextButton(*controls, "bt_Ok", QStringLiteral("Ok"), QRect(202, 401, 97, 33));
    SetFace(face->parentWidget());

    connect(exit, &QAbstractButton::clicked, this, &TDirectoryDialogForm::bt_ExitClick);
    connect(createFolder, &QAbstractButton::clicked, this,
            &TDirectoryDialogForm::bt_CreateFolderClick);
    connect(cancel, &QAbstractButton::clicked, this, &TDirectoryDialogForm::bt_CancelClick);
    connect(ok, &QAbstractButton::clicked, this, &TDirectoryDialogForm::bt_OkClick);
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
    // A remembered folder that was moved or removed since gives way to the nearest folder above
    // it that is still there: the user starts close to where they were, and Create Folder and Ok
    // work on a folder that exists.
    if (!directoryPath_.isEmpty())
        directoryPath_ = NearestExistingFolder(directoryPath_);
    // Nothing stays selected from an earlier use when the caller's folder is not in the tree.
    if (!DirectTree->BrowseTo(directoryPath_))
        DirectTree->setCurrentItem(nullptr);
    browsing_ = false;
    Edit1->setText(QStringLiteral("My New Folder"));
}

void TDirectoryDialogForm::DirectTreeClick() {
    directoryPath_ = DirectTree->SelectedPath();
}

void TDirectoryDialogForm::bt_CreateFolderClick() {
    // A folder that cannot be made leaves the tree and the chosen folder as they were.
    RunGuarded([this] {
        // Without a chosen folder the new one would be made at the root of the file system.
        if (directoryPath_.isEmpty())
            throw Error("Choose a folder first.");
        directoryPath_ = CreateChildFolder(directoryPath_, Edit1->text(), MakeDirectory);
        browsing_ = true;
        DirectTree->Refresh();
        DirectTree->BrowseTo(directoryPath_);
        browsing_ = false;
    });
}

void TDirectoryDialogForm::bt_OkClick() {
    RunGuarded([this] {
        // Confirming no folder would let the caller write where the user never chose.
        if (directoryPath_.isEmpty())
            throw Error("Choose a folder first.");
        // The folder may have been removed while the picker was open; the caller's write would
        // only fail.
        if (!QFileInfo(directoryPath_).isDir())
            throw Error("The folder \"" + directoryPath_.toStdString() + "\" no longer exists.");
        done(1);
    });
}

void TDirectoryDialogForm::bt_CancelClick() {
    done(2);
}

void TDirectoryDialogForm::bt_ExitClick() {
    close();
}

}  // namespace kn
