/*
 * Closes the hover menus, then passes the preview and the dialogs' print window to
 * ShowPrintPreview.
 */
#include "mainwindow/PrintingController.h"

#include "mainwindow/PrintCommands.h"

namespace kn {

void TPrintingController::PrintImage() {
    closeHoverMenus_();
    ShowPrintPreview(preview_, dialogs_.PrintForm);
}

}  // namespace kn
