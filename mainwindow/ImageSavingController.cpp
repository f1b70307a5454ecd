#include "mainwindow/ImageSavingController.h"

#include <QCoreApplication>

#include "dialogs/DirectoryDialogForm.h"
#include "dialogs/SaveDialogForm.h"
#include "mainwindow/ImageSaveCommands.h"
#include "mainwindow/MainForm.h"

namespace kn {
namespace {

void ProcessPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void TImageSavingController::SaveImageAs() {
    form_.CloseHoverMenus();
    ProcessPendingEvents();
    const int index = form_.Images->Selected();
    TImageView* preview = form_.Preview->ImageView1;
    if (preview->IsEmpty() || index < 0 || !form_.SaveDialogForm)
        return;
    // The picture with its alpha channel, if it has one: formats that hold alpha keep it, the
    // others lay it over white when they write.
    const QImage picture = form_.Images->FullImage(index);
    form_.SaveDialogForm->SetUpSaveMode(picture, &preview->IOParams());
    form_.SaveDialogForm->exec();
}

void TImageSavingController::SaveAllImages() {
    form_.CloseHoverMenus();
    ProcessPendingEvents();
    if (form_.Images->Count() == 0 || !ChooseDirectory(SaveAllImagesFolder))
        return;
    ProcessPendingEvents();
    SaveAllImagesTo(*form_.Images, SaveAllImagesFolder, form_.InfoForm);
}

bool TImageSavingController::ChooseDirectory(std::string& path) {
    TDirectoryDialogForm* picker = form_.DirectoryDialogForm;
    if (!picker)
        return false;
    picker->DirectoryPath = QString::fromStdString(path);
    if (picker->exec() != 1)
        return false;
    path = picker->DirectoryPath.toStdString();
    return true;
}

}  // namespace kn
