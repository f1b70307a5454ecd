/*
 * Both save commands only close the hover menus, then return.
 */
#include "viewer/ViewerCommands.h"

#include "mainwindow/MainForm.h"

namespace kn {

void ViewerSaveImageAs(TMainForm& form) {
    form.CloseHoverMenus();
}

void ViewerSaveAllImages(TMainForm& form) {
    form.CloseHoverMenus();
}

}  // namespace kn
