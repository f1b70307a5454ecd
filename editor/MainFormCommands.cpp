// The command handlers of the main window. Commands whose work is not part of the editor yet
// close the hover menus, as every menu command does first, and stop there.
#include <cmath>

#include "editor/MainForm.h"

namespace kn {

void TMainForm::bt_AddImagesClick() {
    ToolsPanelMouseEnter();
}
void TMainForm::bt_OpenClick() {
    ToolsPanelMouseEnter();
}
void TMainForm::bt_SaveClick() {
    ToolsPanelMouseEnter();
}
void TMainForm::bt_CreateExeClick() {
    ToolsPanelMouseEnter();
}
// Associating leaves the menus open.
void TMainForm::bt_AssociateClick() {}
void TMainForm::bt_CopyClick() {
    ToolsPanelMouseEnter();
}
void TMainForm::bt_PasteClick() {
    ToolsPanelMouseEnter();
}
void TMainForm::bt_RenameClick() {
    ToolsPanelMouseEnter();
}
void TMainForm::bt_AcceptRenameClick() {}
void TMainForm::bt_CloseRenameClick() {}
void TMainForm::bt_SaveImageAsClick() {
    ToolsPanelMouseEnter();
}
void TMainForm::bt_ExtractAllImagesClick() {
    ToolsPanelMouseEnter();
}
void TMainForm::bt_PrintImageClick() {
    ToolsPanelMouseEnter();
}
void TMainForm::bt_RemoveClick() {
    ToolsPanelMouseEnter();
}
void TMainForm::bt_RemoveAllClick() {
    ToolsPanelMouseEnter();
}
void TMainForm::bt_HelpClick() {}
void TMainForm::bt_AboutClick() {}
void TMainForm::bt_FitImageClick() {}
void TMainForm::bt_ZoomInClick() {}
void TMainForm::bt_ZoomOutClick() {}
void TMainForm::bt_OriginalSizeClick() {}
void TMainForm::bt_RotateLeftClick() {}
void TMainForm::bt_RotateRightClick() {}
void TMainForm::bt_ClearExifClick() {}
void TMainForm::bt_AssignExifClick() {}
void TMainForm::bt_ClearIPTCClick() {}
void TMainForm::SpeedButton14Click() {}
void TMainForm::bt_ClearNotesClick() {}
void TMainForm::SpeedButton15Click() {}

// Switches the left area between the strip alone and a short strip above the preview.
void TMainForm::bt_ViewImageClick() {
    ToolsPanelMouseEnter();
    if (!ImageView1->isHidden()) {
        pn_ImageView->hide();
        ImageView1->hide();
        pn_Thumbnails->setMinimumHeight(0);
        pn_Thumbnails->setMaximumHeight(QWIDGETSIZE_MAX);
        bt_ViewImage->setText(QStringLiteral("View Selected"));
        bt_ViewImage->SetGlyph(ImageList3[2]);
        ViewSelected1->setText(QStringLiteral("View Selected"));
        ViewSelected1->setIcon(QIcon(ImageList3[2]));
    } else {
        pn_Thumbnails->setFixedHeight(140);
        pn_ImageView->show();
        ImageView1->show();
        bt_ViewImage->setText(QStringLiteral("View Thumbnails"));
        bt_ViewImage->SetGlyph(ImageList3[1]);
        ViewSelected1->setText(QStringLiteral("View Thumbnails"));
        ViewSelected1->setIcon(QIcon(ImageList3[1]));
    }
    ZoomLabel->setText(QStringLiteral("Zoom: ") +
                       QString::number(static_cast<long long>(std::nearbyint(ImageView1->Zoom()))));
}

// The EXIF grid's value cells can be edited except in the rows the editor does not write back.
void TMainForm::StringGrid1SelectCell(int column, int row) {
    const bool readOnlyRow = row == 10 || (row >= 16 && row <= 31) || (row >= 35 && row <= 42);
    StringGrid1->SetCellEditing(column == 1 && !readOnlyRow);
}

void TMainForm::StringGrid2SelectCell(int column, int) {
    StringGrid2->SetCellEditing(column == 1);
}

void TMainForm::StringGrid3SelectCell(int, int) {
    StringGrid3->SetCellEditing(false);
}

}  // namespace kn
