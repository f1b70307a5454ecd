#include "mainwindow/ImageSavingController.h"

#include "mainwindow/MainForm.h"

namespace kn {

void TImageSavingController::SaveImageAs() {
    form_.CloseHoverMenus();
}

void TImageSavingController::SaveAllImages() {
    form_.CloseHoverMenus();
}

}  // namespace kn
