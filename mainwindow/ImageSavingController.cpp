#include "mainwindow/ImageSavingController.h"

#include "mainwindow/MainForm.h"

namespace kn {

void TImageSavingController::SaveImageAs() {
    if (form_.Setup().saveImageAs) {
        form_.Setup().saveImageAs(form_);
        return;
    }
    form_.CloseHoverMenus();
}

void TImageSavingController::SaveAllImages() {
    if (form_.Setup().saveAllImages) {
        form_.Setup().saveAllImages(form_);
        return;
    }
    form_.CloseHoverMenus();
}

}  // namespace kn
