// The viewer's window: the editor's main window with the commands that change the notebook
// switched off, and its loading of the notebook that the stub of a notebook executable staged.
#include "viewer/ViewerWindow.h"

#include <QCoreApplication>
#include <QLayout>

#include "mainwindow/MainForm.h"
#include "notebook/FolderRoutines.h"
#include "notebook/NotebookExeNames.h"
#include "notebook/StubFolders.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

void ShowViewerWindow(TMainForm& form) {
    const QString title = QString::fromLatin1(kViewerTitle);
    form.setWindowTitle(title);
    TFrameController& frame = *form.Frame;
    frame.MenuPanel->SetCaption(title, Qt::AlignLeft | Qt::AlignVCenter, 4);
    frame.bt_Help->hide();

    // Nothing of the Notebook menu is a viewer command (its one menu, set up by the frame, holds
    // only the image commands that leave the notebook as it is), and the notes are not edited.
    for (QWidget* absent : std::initializer_list<QWidget*>{
             frame.pn_Notebook, frame.AlbumPanel, frame.bt_AddImages, frame.bt_Open, frame.bt_Save,
             frame.bt_CreateExe, frame.bt_Associate, form.ImageList->pn_Rename,
             form.Notes->bt_ClearNotes, form.Notes->SpeedButton15})
        absent->hide();
    for (QAction* absent :
         {form.AddImages1, form.OpenNotebook1, form.SaveNotebook1, form.CreateExe1,
          form.PasteImage1, form.RenameImage1, form.RemoveImage1, form.ClearAll1})
        form.WithholdCommand(absent);

    // Notes and annotation are shown only: no label, the annotation across the whole row.
    TNotesController& notes = *form.Notes;
    notes.Memo1->setReadOnly(true);
    QLineEdit* annotation = notes.ed_Annotation;
    annotation->setReadOnly(true);
    annotation->setAlignment(Qt::AlignCenter);
    annotation->setMinimumWidth(0);
    annotation->setMaximumWidth(QWIDGETSIZE_MAX);
    notes.AnnotationCaption->hide();
    if (QLayout* row = annotation->parentWidget()->layout()) {
        for (int i = row->count() - 1; i >= 0; --i) {
            if (row->itemAt(i)->spacerItem())
                delete row->takeAt(i);
        }
    }
    QTabWidget* pages = form.Selection->PageControl1;
    const int notesPage = pages->indexOf(notes.Memo1->parentWidget());
    if (notesPage >= 0)
        pages->setTabText(notesPage, QStringLiteral("Notes"));
}

// Only a folder that our stub made is loaded from and deleted afterwards.
void OpenStagedNotebook(TMainForm& form, const std::string& path) {
    const std::string folder = FolderOf(path);
    CheckStubFolder(folder);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    form.LoadNotebookFile(path, std::string());
    DeleteFolderTree(folder);
}

}  // namespace

TMainFormSetup ViewerWindowSetup() {
    TMainFormSetup setup;
    setup.acceptsDrops = false;
    // Its edits last until it ends: there is nothing to save.
    setup.asksToSaveChanges = false;
    setup.stagingPrefix = kNotebookTempPrefix;
    // The viewer always loads the notebook its stub staged.
    setup.opensAtStart = true;
    setup.startTimer = [](TMainForm& form) {
        form.StartTimer->stop();
        form.OpenNotebook(JoinPath(StubStagingFolder(), kPackedNotebookName));
    };
    setup.openNotebook = OpenStagedNotebook;
    setup.oneImagesMenu = true;
    setup.configure = ShowViewerWindow;
    return setup;
}

}  // namespace kn
