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
    MenuPanel->SetCaption(QStringLiteral("Kelvo Davurozi Voziro"), Qt::AlignLeft | Qt::AlignVCenter,
                          4);
    MenuPanel->setFixedWidth(175);
    bt_Help->hide();

    // Nothing of the Notebook menu is a viewer command; of the Images menu the commands that
    // change the list go.
    for (QWidget* absent : std::initializer_list<QWidget*>{
             pn_Notebook, AlbumPanel, bt_AddImages, bt_Open, bt_Save, bt_CreateExe, bt_Associate,
             bt_Paste, bt_Rename, bt_Remove, bt_RemoveAll, pn_Rename, bt_ClearNotes, SpeedButton15})
        absent->hide();
    for (QAction* absent : {AddImages1, OpenNotebook1, SaveNotebook1, CreateExe1, PasteImage1,
                            RenameImage1, RemoveImage1, ClearAll1}) {
        absent->setVisible(false);
        absent->setEnabled(false);
    }

    // Notes and annotation are shown only: no label, the annotation across the whole row.
    Memo1->setReadOnly(true);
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
    const int notesPage = PageControl1->indexOf(Memo1->parentWidget());
    if (notesPage >= 0)
        PageControl1->setTabText(notesPage, QStringLiteral("Notes"));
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
