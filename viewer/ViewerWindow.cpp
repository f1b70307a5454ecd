// The viewer's window: the editor's main window without the commands that change the notebook,
// and its loading of the notebook that the stub of a notebook executable staged.
#include "viewer/ViewerWindow.h"

#include <QCoreApplication>
#include <cstdlib>
#include <optional>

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
    form.Frame->SetTitle(title);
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
    // The viewer always loads the notebook its stub staged. The folder is taken now: the viewer
    // then clears the variable, so that the programs it starts never see it.
    const char* staging = std::getenv(kStagingVariable);
    const std::optional<std::string> given =
        staging ? std::optional<std::string>(staging) : std::nullopt;
    setup.opensAtStart = true;
    setup.startTimer = [given](TMainForm& form) {
        form.StartTimer->stop();
        const std::string folder = StubStagingFolder(given ? given->c_str() : nullptr);
        form.OpenNotebook(JoinPath(folder, kPackedNotebookName));
    };
    setup.openNotebook = OpenStagedNotebook;
    // Nothing that changes the notebook: no Notebook menu (the Images menu stands under the
    // title), no paste, rename or removal, the notes shown only, and no Help.
    setup.withheld = CommandsWithheldBy(kViewerProgram);
    setup.configure = ShowViewerWindow;
    return setup;
}

}  // namespace kn
