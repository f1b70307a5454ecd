#include "mainwindow/PrintingController.h"

#include "mainwindow/MainForm.h"
#include "mainwindow/PrintCommands.h"

namespace kn {

void TPrintingController::PrintImage() {
    form_.CloseHoverMenus();
    ShowPrintPreview(*form_.Preview->ImageView1, form_.PrintForm);
}

}  // namespace kn
