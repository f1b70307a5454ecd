// Save Notebook and Open Notebook: the commands with their dialog, and the work of each as a
// function that takes the notebook file's path.
#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "dialogs/InfoForm.h"
#include "dialogs/OpenSaveGeneralForm.h"
#include "mainwindow/InfoProgress.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/NotebookImages.h"
#include "mainwindow/StripView.h"
#include "mainwindow/logic/StatusTexts.h"
#include "notebook/NotebookOpen.h"
#include "notebook/NotebookSave.h"
#include "notebook/TrueCasePath.h"
#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

void SetStatus(TPanel* panel, const QString& text) {
    panel->SetCaption(text, Qt::AlignLeft | Qt::AlignVCenter, 4);
}

// Item i of a notebook's texts; an item the file lacks is empty.
std::string TextOf(const std::vector<std::string>& items, size_t i) {
    return i < items.size() ? items[i] : std::string();
}

void ProcessPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The progress window, when the program has one (the editor's windows are the main window's
// children).
std::optional<TInfoProgress> ProgressOf(QWidget& owner) {
    if (auto* info = owner.findChild<TInfoForm*>())
        return TInfoProgress(*info);
    return std::nullopt;
}

void ShowNotebookDialog(TOpenSaveGeneralForm& dialog, const QString& caption, bool save) {
    dialog.DrawPanel->SetCaption(caption, Qt::AlignLeft | Qt::AlignVCenter, 8);
    dialog.bt_OpenText->setVisible(!save);
    dialog.bt_SaveText->setVisible(save);
}

}  // namespace

void TMainForm::bt_SaveClick() {
    ToolsPanelMouseEnter();
    ProcessPendingEvents();
    if (Images->Count() == 0)
        return;
    auto* dialog = findChild<TOpenSaveGeneralForm*>();
    if (!dialog)
        return;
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
        return;
    dialog->NotebookFolder = dialog->ExplorerTree1->SelectedPath();
    dialog->NotebookName = dialog->Edit2->text();
    dialog->NotebookPath = path;
    SaveNotebookTo(path.toStdString());
}

NotebookContent TMainForm::CurrentNotebookContent() {
    NotebookContent content;
    content.imageCount = Images->Count();
    content.writeImage = [this](int index, const std::string& imagePath) {
        WriteNotebookImage(*Images, index, imagePath);
    };
    for (int i = 0; i < content.imageCount; ++i) {
        content.names.push_back(Images->Name(i).toStdString());
        content.notes.push_back(Notebook.Note(i));
    }
    content.annotation = Notebook.Annotation();
    return content;
}

void TMainForm::SaveNotebookTo(const std::string& path) {
    const NotebookContent content = CurrentNotebookContent();
    std::optional<TInfoProgress> progress = ProgressOf(*this);
    SaveNotebookFile(path, content, progress ? &*progress : nullptr);
    // The status shows the notebook last saved: only a save that succeeded names it.
    SetStatus(pn_NameNotebook,
              QString::fromStdString(std::filesystem::path(path).filename().string()));
    CurrentNotebookFile = path;
}

bool TMainForm::MaySaveNotebookOver(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return true;
    if (!CurrentNotebookFile.empty() &&
        std::filesystem::equivalent(path, CurrentNotebookFile, error))
        return true;
    return AskYesNo(FileNameOf(path) + " already exists. Replace it?");
}

void TMainForm::bt_OpenClick() {
    ToolsPanelMouseEnter();
    ProcessPendingEvents();
    auto* dialog = findChild<TOpenSaveGeneralForm*>();
    if (!dialog)
        return;
    ShowNotebookDialog(*dialog, QStringLiteral("Open Notebook"), false);
    const int result = dialog->exec();
    ProcessPendingEvents();
    if (result != 6 || dialog->ExplorerTree1->SelectedPath().isEmpty() ||
        dialog->NotebookPath.isEmpty())
        return;
    OpenNotebook(dialog->NotebookPath.toStdString());
}

void TMainForm::OpenNotebook(const std::string& path) {
    if (OpenNotebookHandler) {
        OpenNotebookHandler(path);
        return;
    }
    StartTimer->stop();
    if (IsViewer()) {
        OpenStagedNotebook(path);
        return;
    }
    ProcessPendingEvents();
    const std::string displayName = std::filesystem::path(TrueCasePath(path)).filename().string();
    LoadNotebookFile(path, displayName);
    SetStatus(pn_NameNotebook, QString::fromStdString(displayName));
    CurrentNotebookFile = path;
}

void TMainForm::LoadNotebookFile(const std::string& path, const std::string& displayName) {
    // The whole notebook is read before anything shown changes: a file that fails part way
    // leaves the open notebook as it was.
    const int thumbnailBox =
        std::max(ThumbView1->Layout().thumbWidth, ThumbView1->Layout().thumbHeight);
    std::vector<TNotebookImage> loaded;
    std::optional<TInfoProgress> progress = ProgressOf(*this);
    const NotebookTexts texts = OpenNotebookFile(
        path, displayName,
        [this, &loaded, thumbnailBox](int, const std::string& imagePath) {
            loaded.push_back(LoadNotebookImage(imagePath, thumbnailBox, ImageCache));
        },
        progress ? &*progress : nullptr, StagingFolder);

    // Clear All, then the loaded notebook takes the store's place.
    bt_RemoveAllClick();
    Images->Clear();
    for (size_t i = 0; i < loaded.size(); ++i) {
        TNotebookImage& image = loaded[i];
        const int index = Images->AppendFromFile(
            std::move(image.file), image.jpegLength, DecodeJpegBytes, image.size, image.thumbnail,
            *image.params, QString::fromStdString(TextOf(texts.names, i)));
        Notebook.SetNote(index, TextOf(texts.notes, i));
    }
    ed_Annotation->setText(QString::fromStdString(texts.annotation));
    Images->NumberFrames();

    const int last = Images->Count() - 1;
    if (last >= 0) {
        Images->Select(last);
        ThumbView1->SetViewY(ThumbView1->MaxViewY());
        ThumbView1ImageSelect(last);
    }
    ThumbView1->update();
    Scroll.RecordAfterLoad(ThumbStripView(*ThumbView1));
    ApplyScroll();
    SetStatus(pn_NumImage, QString::fromStdString(ImageCountText(Images->Count())));
}

}  // namespace kn
