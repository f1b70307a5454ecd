// The command handlers of the main window. Commands whose work is not part of the editor yet
// close the hover menus, as every menu command does first, and stop there.
#include <QCoreApplication>

#include "mainwindow/MainForm.h"
#include "mainwindow/MetadataCommands.h"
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
    ToolsPanelMouseEnter();
}
void TMainForm::bt_ExtractAllImagesClick() {
    ToolsPanelMouseEnter();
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
void TMainForm::bt_ClearExifClick() {
    ClearExif(MetadataCommandPartsOf(*this));
}
void TMainForm::bt_AssignExifClick() {
    SaveExifChanges(MetadataCommandPartsOf(*this));
}
void TMainForm::bt_ClearIPTCClick() {
    ClearIptc(MetadataCommandPartsOf(*this));
}
void TMainForm::SpeedButton14Click() {
    SaveIptcChanges(MetadataCommandPartsOf(*this));
}

}  // namespace kn
