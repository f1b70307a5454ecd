#include "mainwindow/PrintingController.h"

#include "mainwindow/MainForm.h"

namespace kn {

void TPrintingController::PrintImage() {
    form_.CloseHoverMenus();
}

}  // namespace kn
