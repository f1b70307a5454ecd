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
#include "mainwindow/InfoProgress.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/NotebookImages.h"
#include "mainwindow/StripView.h"
#include "notebook/NotebookOpen.h"
#include "notebook/TrueCasePath.h"
#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"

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
std::optional<TInfoProgress> ProgressOf(const TMainForm& form) {
    if (form.InfoForm)
        return TInfoProgress(*form.InfoForm);
    return std::nullopt;
}

void ShowNotebookDialog(TOpenSaveGeneralForm& dialog, const QString& caption, bool save) {
    dialog.DrawPanel->SetCaption(caption, Qt::AlignLeft | Qt::AlignVCenter, 8);
    dialog.bt_OpenText->setVisible(!save);
    dialog.bt_SaveText->setVisible(save);
}

}  // namespace

bool TNotebookFilesController::SaveClick() {
    form_.CloseHoverMenus();
    ProcessPendingEvents();
    if (form_.Images->Count() == 0)
        return false;
    TOpenSaveGeneralForm* dialog = form_.OpenSaveGeneralForm;
    if (!dialog)
        return false;
    ShowNotebookDialog(*dialog, QStringLiteral("Save Notebook"), true);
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
    if (result != 1 || dialog->Edit2->text().isEmpty() || path.isEmpty())
        return false;
    dialog->NotebookFolder = dialog->ExplorerTree1->SelectedPath();
    dialog->NotebookName = dialog->Edit2->text();
    dialog->NotebookPath = path;
    SaveNotebookTo(path.toStdString());
    return true;
}

std::string TNotebookFilesController::NotebookName() const {
    return CurrentNotebookFile.empty() ? std::string("Untitled") : FileNameOf(CurrentNotebookFile);
}

bool TNotebookFilesController::SaveChangesFirst() {
    const TNotebookModel& notebook = form_.Notebook;
    if (!form_.Setup().asksToSaveChanges || notebook.Count() == 0 || !notebook.Modified())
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
    const NotebookContent content = NotebookContentOf(*form_.Images);
    std::optional<TInfoProgress> progress = ProgressOf(form_);
    SaveNotebookFile(path, content, progress ? &*progress : nullptr);
    form_.Notebook.MarkSaved();
    // The status shows the notebook last saved: only a save that succeeded names it.
    TStatusBar::Set(form_.Status->pn_NameNotebook,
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
    form_.CloseHoverMenus();
    ProcessPendingEvents();
    TOpenSaveGeneralForm* dialog = form_.OpenSaveGeneralForm;
    if (!dialog)
        return;
    if (!SaveChangesFirst())
        return;
    ShowNotebookDialog(*dialog, QStringLiteral("Open Notebook"), false);
    const int result = dialog->exec();
    ProcessPendingEvents();
    if (result != 6 || dialog->ExplorerTree1->SelectedPath().isEmpty() ||
        dialog->NotebookPath.isEmpty())
        return;
    form_.OpenNotebook(dialog->NotebookPath.toStdString());
}

void TNotebookFilesController::OpenNotebook(const std::string& path) {
    if (form_.OpenNotebookHandler) {
        form_.OpenNotebookHandler(path);
        return;
    }
    form_.StartTimer->stop();
    if (form_.Setup().openNotebook) {
        form_.Setup().openNotebook(form_, path);
        return;
    }
    ProcessPendingEvents();
    const std::string displayName = std::filesystem::path(TrueCasePath(path)).filename().string();
    LoadNotebookFile(path, displayName);
    TStatusBar::Set(form_.Status->pn_NameNotebook, QString::fromStdString(displayName));
    CurrentNotebookFile = path;
}

void TNotebookFilesController::LoadNotebookFile(const std::string& path,
                                                const std::string& displayName) {
    // The whole notebook is read before anything shown changes: a file that fails part way
    // leaves the open notebook as it was.
    TThumbView* strip = form_.Strip->ThumbView1;
    const int thumbnailBox = std::max(strip->Layout().thumbWidth, strip->Layout().thumbHeight);
    // Filled by the loads, which run on a pool.
    std::map<int, TNotebookImage> loaded;
    std::mutex loadedLock;
    std::optional<TInfoProgress> progress = ProgressOf(form_);
    const NotebookTexts texts = OpenNotebookFile(
        path, displayName,
        [this, &loaded, &loadedLock, thumbnailBox](int key, const std::string& imagePath) {
            TNotebookImage image = LoadNotebookImage(imagePath, thumbnailBox, form_.ImageCache);
            std::lock_guard lock(loadedLock);
            loaded.emplace(key, std::move(image));
        },
        progress ? &*progress : nullptr, StagingFolder);

    // Clear All empties the store and what showed it; the loaded notebook then takes its place.
    form_.ImageList->ClearAll();
    TImageStore& images = *form_.Images;
    for (size_t item = 0; item < texts.imageKeys.size(); ++item) {
        TNotebookImage& image = loaded.at(texts.imageKeys[item]);
        const int index = images.AppendFromFile(
            std::move(image.file), image.jpegLength, DecodeJpegBytes, image.size, image.thumbnail,
            *image.params, QString::fromStdString(TextOf(texts.names, item)));
        form_.Notebook.SetNote(index, TextOf(texts.notes, item));
    }
    form_.Notebook.SetAnnotation(texts.annotation);
    images.NumberFrames();

    const int last = images.Count() - 1;
    if (last >= 0) {
        images.Select(last);
        strip->SetViewY(strip->MaxViewY());
        form_.ThumbView1ImageSelect(last);
    }
    strip->update();
    form_.Strip->Scroll.RecordAfterLoad(ThumbStripView(*strip));
    form_.Strip->ApplyScroll();
    form_.Status->ShowImageCount(images.Count());
    form_.Notebook.MarkSaved();
}

}  // namespace kn
