// The viewer's window: the editor's main window with the commands that change the notebook
// switched off, and its loading of the notebook that the stub of a notebook executable staged.
#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>

#include "mainwindow/MainForm.h"
#include "notebook/FolderRoutines.h"
#include "notebook/StubFolders.h"
#include "platform/base/Paths.h"

namespace kn {

void TMainForm::ApplyViewerFeatures() {
    setWindowTitle(QStringLiteral("Kelvo Davurozi Voziro"));
    TFrameController& frame = *Frame;
    frame.MenuPanel->SetCaption(QStringLiteral("Kelvo Davurozi Voziro"),
                                Qt::AlignLeft | Qt::AlignVCenter, 4);
    frame.MenuPanel->setFixedWidth(175);
    frame.bt_Help->hide();

    // Nothing of the Notebook menu is a viewer command; of the Images menu the commands that
    // change the list go.
    for (QWidget* absent : std::initializer_list<QWidget*>{
             frame.pn_Notebook, frame.AlbumPanel, frame.bt_AddImages, frame.bt_Open, frame.bt_Save,
             frame.bt_CreateExe, frame.bt_Associate, frame.bt_Paste, frame.bt_Rename,
             frame.bt_Remove, frame.bt_RemoveAll, ImageList->pn_Rename, Notes->bt_ClearNotes,
             Notes->SpeedButton15})
        absent->hide();
    for (QAction* absent : {AddImages1, OpenNotebook1, SaveNotebook1, CreateExe1, PasteImage1,
                            RenameImage1, RemoveImage1, ClearAll1}) {
        absent->setVisible(false);
        absent->setEnabled(false);
    }

    // Notes and annotation are shown only: no label, the annotation across the whole row.
    QLineEdit* ed_Annotation = Notes->ed_Annotation;
    Notes->Memo1->setReadOnly(true);
    ed_Annotation->setReadOnly(true);
    ed_Annotation->setAlignment(Qt::AlignCenter);
    ed_Annotation->setMinimumWidth(0);
    ed_Annotation->setMaximumWidth(QWIDGETSIZE_MAX);
    if (QWidget* row = ed_Annotation->parentWidget()) {
        for (QLabel* label : row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            label->hide();
        if (QLayout* layout = row->layout()) {
            for (int i = layout->count() - 1; i >= 0; --i) {
                if (layout->itemAt(i)->spacerItem())
                    delete layout->takeAt(i);
            }
        }
    }
    QTabWidget* pages = Selection->PageControl1;
    const int notesPage = pages->indexOf(Notes->Memo1->parentWidget());
    if (notesPage >= 0)
        pages->setTabText(notesPage, QStringLiteral("Notes"));
}

void TMainForm::OpenStagedNotebook(const std::string& path) {
    // Only a folder that our stub made is loaded from and deleted afterwards.
    const std::string folder = FolderOf(path);
    CheckStubFolder(folder);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    LoadNotebookFile(path, std::string());
    DeleteFolderTree(folder);
}

}  // namespace kn
