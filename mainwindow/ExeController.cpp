// Create EXE: publishes the notebook as one executable file, the stub followed by the packed
// notebook, the viewer program and the viewer's runtime.
#include <QCoreApplication>
#include <QLocale>

#include "dialogs/InfoForm.h"
#include "dialogs/OpenSaveGeneralForm.h"
#include "mainwindow/ExeController.h"
#include "mainwindow/ImageStore.h"
#include "mainwindow/InfoProgress.h"
#include "mainwindow/NotebookImages.h"
#include "mainwindow/StatusBar.h"
#include "notebook/NotebookExe.h"
#include "notebook/NotebookExeNames.h"
#include "notebook/NotebookSave.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

constexpr char kExeCaption[] = "Save Notebook executable file";
constexpr char kExeOperation[] = "Create Notebook executable file";

// ExeMode is 0 again however the command ends.
class ExeModeReset {
public:
    explicit ExeModeReset(int& exeMode) : exeMode_(exeMode) {}
    ~ExeModeReset() { exeMode_ = 0; }
    ExeModeReset(const ExeModeReset&) = delete;
    ExeModeReset& operator=(const ExeModeReset&) = delete;

private:
    int& exeMode_;
};

}  // namespace

void TExeController::CreateExeClick() {
    closeHoverMenus_();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TOpenSaveGeneralForm* notebookDialog = dialogs_.OpenSaveGeneralForm;
    if (images_.Count() == 0 || !notebookDialog)
        return;
    ExeModeReset reset(exeMode_);
    exeMode_ = 1;

    TOpenSaveGeneralForm& dialog = *notebookDialog;
    dialog.SetUpSave(QString::fromLatin1(kExeCaption));
    const int result = dialog.exec();
    const QString path = dialog.ComposedPath(QStringLiteral(".exe"));
    if (result != 1 || dialog.TypedName().isEmpty() || path.isEmpty())
        return;
    dialog.KeepSaveChoice(path);
    BuildNotebookExe(path.toStdString(), QCoreApplication::applicationDirPath().toStdString());
}

void TExeController::BuildNotebookExe(const std::string& path, const std::string& programFolder) {
    ExeModeReset reset(exeMode_);
    // What would make an executable that cannot run, or cannot be written, stops the command
    // before anything is staged.
    AtomicFile::CheckTarget(path);
    CheckNotebookExePrograms(programFolder);
    const std::optional<NotebookExePrograms> programs = FindNotebookExePrograms(programFolder);
    if (!programs)
        return;
    std::optional<TProgressScope> scope;
    std::optional<TInfoProgress> progress;
    if (TInfoForm* info = dialogs_.InfoForm) {
        scope.emplace(*info);
        progress.emplace(*info);
        progress->ShowInstead(kExeOperation, FileNameOf(path));
        // The viewer and its runtime follow the notebook under the same window.
        progress->KeepOpen();
    }

    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // The notebook is packed straight into the executable, between the stub and the viewer.
    const NotebookContent content = NotebookContentOf(images_);
    SaveOptions options;
    options.stagingPrefix = kNotebookTempPrefix;
    options.shownName = FileNameOf(path);
    const uint64_t size = WriteNotebookExe(*programs, path, [&](AtomicFile& out) {
        SaveNotebookInto(out, path, content, progress ? &*progress : nullptr, options);
    });
    // The status names the executable only once it has been written, as Save does a notebook.
    // The executable carries the viewer's runtime: its size tells what is handed on, in units
    // that are what their names say (a "MB" of 10^6 bytes).
    status_.ShowNotebookName(QStringLiteral("%1 (%2)").arg(
        QString::fromStdString(FileNameOf(path)),
        QLocale::system().formattedDataSize(static_cast<qint64>(size), 1,
                                            QLocale::DataSizeSIFormat)));
}

}  // namespace kn
