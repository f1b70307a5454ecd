#include "mainwindow/ImageSaveCommands.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <exception>
#include <optional>

#include "dialogs/DirectoryDialogForm.h"
#include "dialogs/InfoForm.h"
#include "dialogs/SaveDialogForm.h"
#include "mainwindow/ImageStore.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/NotebookImages.h"
#include "mainwindow/logic/SaveAllNames.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

void ProcessPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool NameTaken(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Writes one image into the folder under the first free name of its stem.
std::string SaveOneImage(const TImageStore& store, int index, const std::string& folder,
                         const TSaveAllWriter& write) {
    const std::string stem = SaveAllStem(store.Name(index).toStdString());
    // The name the file is expected to get: the one its errors name.
    const std::string expected =
        JoinPath(folder, FirstFreeSaveAllName(stem, [&](const std::string& name) {
                     return NameTaken(JoinPath(folder, name));
                 }));
    try {
        TAtomicFileSink sink(expected);
        write(store, index, sink, expected);
        for (int n = 0;; ++n) {
            const std::string path = JoinPath(folder, SaveAllFileName(stem, n));
            if (sink.CommitNew(path))
                return path;
        }
    } catch (const std::exception& e) {
        const std::string reason = e.what();
        if (reason.find(expected) != std::string::npos)
            throw;
        throw Error("Cannot save \"" + expected + "\": " + reason);
    }
}

}  // namespace

bool TMainForm::ChooseDirectory(std::string& path) {
    auto* picker = findChild<TDirectoryDialogForm*>();
    if (!picker)
        return false;
    picker->DirectoryPath = QString::fromStdString(path);
    if (picker->exec() != 1)
        return false;
    path = picker->DirectoryPath.toStdString();
    return true;
}

void SaveImageAs(TMainForm& form) {
    form.ToolsPanelMouseEnter();
    ProcessPendingEvents();
    const int index = form.Images->Selected();
    if (form.ImageView1->IsEmpty() || index < 0 || !form.SaveDialogForm)
        return;
    // The picture as a plain bitmap copy: an alpha channel of the image is not carried over.
    const QImage picture = form.Images->FullImage(index).convertToFormat(QImage::Format_RGB888);
    form.SaveDialogForm->SetUpSaveMode(picture, &form.ImageView1->IOParams());
    form.SaveDialogForm->exec();
}

void SaveAllImages(TMainForm& form) {
    form.ToolsPanelMouseEnter();
    ProcessPendingEvents();
    if (form.Images->Count() == 0 || !form.ChooseDirectory(form.SaveAllImagesFolder))
        return;
    ProcessPendingEvents();
    SaveAllImagesTo(*form.Images, form.SaveAllImagesFolder, form.InfoForm);
}

std::vector<std::string> SaveAllImagesTo(const TImageStore& store, const std::string& folder,
                                         TInfoForm* progress, const TSaveAllWriter& write) {
    std::optional<TProgressScope> scope;
    if (progress) {
        scope.emplace(*progress);
        progress->Label1->setText(QStringLiteral("Save All Images"));
        progress->Label2->clear();
        progress->ProgressBar1->SetMin(0);
        progress->ProgressBar1->SetMax(store.Count() - 1);
        progress->ProgressBar1->SetPosition(0);
        progress->ShowNow();
    }
    std::vector<std::string> written;
    for (int i = 0; i < store.Count(); ++i) {
        if (progress)
            progress->Step(i);
        written.push_back(SaveOneImage(store, i, folder, write));
    }
    return written;
}

std::vector<std::string> SaveAllImagesTo(const TImageStore& store, const std::string& folder,
                                         TInfoForm* progress) {
    return SaveAllImagesTo(store, folder, progress, WriteNotebookImageInto);
}

}  // namespace kn
