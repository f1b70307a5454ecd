/*
 * Runs the two image-saving commands. Each first closes the hover menus and lets pending non-input
 * events run, then hands the work to the image file dialog or to SaveAllImagesTo.
 */
#include "mainwindow/ImageSavingController.h"

#include <QCoreApplication>

#include "dialogs/DirectoryDialogForm.h"
#include "dialogs/SaveDialogForm.h"
#include "mainwindow/ImageSaveCommands.h"
#include "mainwindow/ImageStore.h"
#include "widgets/ImageView.h"

namespace kn {
namespace {

void ProcessPendingEvents() {
    // User input stays queued here, so only repaints and other non-input events are processed.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void TImageSavingController::SaveImageAs() {
    closeHoverMenus_();
    ProcessPendingEvents();
    const int index = images_.Selected();
    // Needs a non-empty preview, a selected image and a save dialog; without any of them the
    // command ends here.
    if (preview_.IsEmpty() || index < 0 || !dialogs_.SaveDialogForm)
        return;
    // The picture with its alpha channel, if it has one: formats that hold alpha keep it, the
    // others lay it over white when they write.
    const QImage picture = images_.FullImage(index);
    dialogs_.SaveDialogForm->SetUpSaveMode(picture, &preview_.IOParams());
    dialogs_.SaveDialogForm->exec();
}

void TImageSavingController::SaveAllImages() {
    closeHoverMenus_();
    ProcessPendingEvents();
    if (images_.Count() == 0 || !ChooseDirectory(saveAllImagesFolder_))
        return;
    // Lets the events left by the closed picker run before the writing starts.
    ProcessPendingEvents();
    SaveAllImagesTo(images_, saveAllImagesFolder_, dialogs_.InfoForm);
}

bool TImageSavingController::ChooseDirectory(std::string& path) {
    TDirectoryDialogForm* picker = dialogs_.DirectoryDialogForm;
    if (!picker)
        return false;
    picker->SetDirectoryPath(QString::fromStdString(path));
    // Only a result of 1 counts as confirmed; any other result leaves `path` untouched.
    if (picker->exec() != 1)
        return false;
    path = picker->DirectoryPath().toStdString();
    return true;
}

}  // namespace kn
