// The command handlers of the main window. Commands whose work is not part of the editor yet
// close the hover menus, as every menu command does first, and stop there.
#include <QCoreApplication>

#include "mainwindow/ImageSaveCommands.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/ShellCommands.h"

namespace kn {

void TMainForm::bt_AddImagesClick() {
    AddImagesFromDialog();
}
// Associating leaves the menus open.
void TMainForm::bt_AssociateClick() {
    AssociateNotebookFiles(QCoreApplication::applicationFilePath().toStdString());
}
void TMainForm::bt_PasteClick() {
    PasteFromClipboard();
}
void TMainForm::bt_SaveImageAsClick() {
    SaveImageAs(*this);
}
void TMainForm::bt_ExtractAllImagesClick() {
    SaveAllImages(*this);
}
void TMainForm::bt_PrintImageClick() {
    ToolsPanelMouseEnter();
}
void TMainForm::bt_HelpClick() {
    OpenHelpDocument(QCoreApplication::applicationDirPath().toStdString());
}
void TMainForm::bt_AboutClick() {
    ShowAboutBox(*this);
}
void TMainForm::bt_ClearExifClick() {}
void TMainForm::bt_AssignExifClick() {}
void TMainForm::bt_ClearIPTCClick() {}
void TMainForm::SpeedButton14Click() {}

}  // namespace kn
