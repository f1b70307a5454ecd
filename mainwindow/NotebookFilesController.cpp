// Save Notebook and Open Notebook: the commands with their dialog, and the work of each as a
// function that takes the notebook file's path.
#include "mainwindow/NotebookFilesController.h"

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "dialogs/InfoForm.h"
#include "dialogs/OpenSaveGeneralForm.h"
#include "mainwindow/ImageStore.h"
#include "mainwindow/InfoProgress.h"
#include "mainwindow/NotebookImages.h"
#include "mainwindow/StatusBar.h"
#include "notebook/NotebookOpen.h"
#include "notebook/TrueCasePath.h"
#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"
#include "widgets/ThumbView.h"

namespace kn {
namespace {

// Item i of a notebook's texts; an item the file lacks is empty.
std::string TextOf(const std::vector<std::string>& items, size_t i) {
    return i < items.size() ? items[i] : std::string();
}

void ProcessPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The progress window, when the program has one.
std::optional<TInfoProgress> ProgressOf(const TWindowDialogs& dialogs) {
    if (dialogs.InfoForm)
        return TInfoProgress(*dialogs.InfoForm);
    return std::nullopt;
}

}  // namespace

TNotebookFilesController::TNotebookFilesController(TImageStore& images, TEncodedImageCache& cache,
                                                   TThumbView& strip, TStatusBar& status,
                                                   const TWindowDialogs& dialogs,
                                                   bool asksToSaveChanges,
                                                   TNotebookFilesWindow window)
    : images_(images),
      cache_(cache),
      strip_(strip),
      status_(status),
      dialogs_(dialogs),
      asksToSaveChanges_(asksToSaveChanges),
      window_(std::move(window)) {}

bool TNotebookFilesController::SaveClick() {
    window_.closeHoverMenus();
    ProcessPendingEvents();
    if (images_.Count() == 0)
        return false;
    TOpenSaveGeneralForm* dialog = dialogs_.OpenSaveGeneralForm;
    if (!dialog)
        return false;
    dialog->SetUpSave(QStringLiteral("Save Notebook"));
    const QString extension = QString::fromStdString(std::string(kNotebookExtension));
    // Asked while the dialog is open, so that No leaves the user in it.
    dialog->ConfirmSave = [this, dialog, extension] {
        const QString path = dialog->ComposedPath(extension);
        return path.isEmpty() || MaySaveNotebookOver(path.toStdString());
    };
    const int result = dialog->exec();
    dialog->ConfirmSave = nullptr;
    // The composed path is empty without a folder or without a bare file name in the name box.
    const QString path = dialog->ComposedPath(extension);
    if (result != 1 || dialog->TypedName().isEmpty() || path.isEmpty())
        return false;
    dialog->KeepSaveChoice(path);
    SaveNotebookTo(path.toStdString());
    return true;
}

std::string TNotebookFilesController::NotebookName() const {
    return CurrentNotebookFile.empty() ? std::string("Untitled") : FileNameOf(CurrentNotebookFile);
}

bool TNotebookFilesController::SaveChangesFirst() {
    const TNotebookModel& notebook = images_.Notebook();
    if (!asksToSaveChanges_ || notebook.Count() == 0 || !notebook.Modified())
        return true;
    switch (
        AskSaveChanges("\"" + NotebookName() + "\" has changes that are not saved. Save them?")) {
        case TSaveAnswer::DontSave:
            return true;
        case TSaveAnswer::Cancel:
            return false;
        case TSaveAnswer::Save:
            break;
    }
    if (CurrentNotebookFile.empty())
        return SaveClick() && !notebook.Modified();
    SaveNotebookTo(CurrentNotebookFile);
    return true;
}

void TNotebookFilesController::SaveNotebookTo(const std::string& path) {
    const NotebookContent content = NotebookContentOf(images_);
    std::optional<TInfoProgress> progress = ProgressOf(dialogs_);
    SaveNotebookFile(path, content, progress ? &*progress : nullptr);
    images_.Notebook().MarkSaved();
    // The status shows the notebook last saved: only a save that succeeded names it.
    status_.ShowNotebookName(
        QString::fromStdString(std::filesystem::path(path).filename().string()));
    CurrentNotebookFile = path;
}

bool TNotebookFilesController::MaySaveNotebookOver(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return true;
    if (!CurrentNotebookFile.empty() &&
        std::filesystem::equivalent(path, CurrentNotebookFile, error))
        return true;
    return AskYesNo(FileNameOf(path) + " already exists. Replace it?");
}

void TNotebookFilesController::OpenClick() {
    window_.closeHoverMenus();
    ProcessPendingEvents();
    TOpenSaveGeneralForm* dialog = dialogs_.OpenSaveGeneralForm;
    if (!dialog)
        return;
    if (!SaveChangesFirst())
        return;
    dialog->SetUpOpen(QStringLiteral("Open Notebook"));
    const int result = dialog->exec();
    ProcessPendingEvents();
    if (result != 6 || dialog->ChosenFolder().isEmpty() || dialog->NotebookPath().isEmpty())
        return;
    window_.openNotebook(dialog->NotebookPath().toStdString());
}

void TNotebookFilesController::OpenNotebook(const std::string& path) {
    ProcessPendingEvents();
    const std::string displayName = std::filesystem::path(TrueCasePath(path)).filename().string();
    LoadNotebookFile(path, displayName);
    status_.ShowNotebookName(QString::fromStdString(displayName));
    CurrentNotebookFile = path;
}

void TNotebookFilesController::LoadNotebookFile(const std::string& path,
                                                const std::string& displayName) {
    // The whole notebook is read before anything shown changes: a file that fails part way
    // leaves the open notebook as it was.
    TThumbView* strip = &strip_;
    const int thumbnailBox = std::max(strip->Layout().thumbWidth, strip->Layout().thumbHeight);
    // Filled by the loads, which run on a pool.
    std::map<int, TNotebookImage> loaded;
    std::mutex loadedLock;
    TNotebookThumbnails thumbnails(thumbnailBox);
    std::optional<TInfoProgress> progress = ProgressOf(dialogs_);
    const NotebookTexts texts = OpenNotebookFile(
        path, displayName,
        [this, &loaded, &loadedLock, &thumbnails](int key, const std::string& imagePath) {
            TNotebookImage image = LoadNotebookImage(imagePath, thumbnails, cache_);
            std::lock_guard lock(loadedLock);
            loaded.emplace(key, std::move(image));
        },
        progress ? &*progress : nullptr, StagingFolder);

    // Clear All empties the store and what showed it; the loaded notebook then takes its place.
    window_.clearAll();
    TImageStore& images = images_;
    for (size_t item = 0; item < texts.imageKeys.size(); ++item) {
        TNotebookImage& image = loaded.at(texts.imageKeys[item]);
        const int index = images.AppendFromFile(
            std::move(image.file), image.jpegLength,
            NotebookDecodeFunction(displayName, static_cast<int>(item) + 1), image.size,
            image.thumbnail, *image.params, QString::fromStdString(TextOf(texts.names, item)));
        images_.Notebook().SetNote(index, TextOf(texts.notes, item));
    }
    images_.Notebook().SetAnnotation(texts.annotation);
    images.NumberFrames();

    const int last = images.Count() - 1;
    if (last >= 0) {
        images.Select(last);
        strip->SetViewY(strip->MaxViewY());
        window_.showSelected(last);
    }
    strip->update();
    window_.stripBookkeeping();
    status_.ShowImageCount(images.Count());
    images_.Notebook().MarkSaved();
}

}  // namespace kn
