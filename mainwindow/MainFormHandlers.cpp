// The main window's handlers: each hands its work to the controller it belongs to.
#include "mainwindow/MainForm.h"

namespace kn {

// The work of the commands, which tests and the programs call directly.
void TMainForm::LoadNotebookFile(const std::string& path, const std::string& displayName) {
    NotebookFiles->LoadNotebookFile(path, displayName);
}
void TMainForm::BuildNotebookExe(const std::string& path, const std::string& programFolder) {
    Exe->BuildNotebookExe(path, programFolder);
}
// Tests of other commands replace it; the viewer opens in its own way, after the start timer.
void TMainForm::OpenNotebook(const std::string& path) {
    if (OpenNotebookHandler) {
        OpenNotebookHandler(path);
        return;
    }
    StartTimer->stop();
    if (setup_.openNotebook) {
        setup_.openNotebook(*this, path);
        return;
    }
    NotebookFiles->OpenNotebook(path);
}
void TMainForm::SaveNotebookTo(const std::string& path) {
    NotebookFiles->SaveNotebookTo(path);
}
bool TMainForm::MaySaveNotebookOver(const std::string& path) {
    return NotebookFiles->MaySaveNotebookOver(path);
}
void TMainForm::NumberFrames() {
    Images->NumberFrames();
}
void TMainForm::AddImageFiles(const std::vector<std::string>& paths) {
    ImageList->AddImageFiles(paths);
}
void TMainForm::FormDropFiles(const std::vector<std::string>& paths) {
    ImageList->FormDropFiles(paths);
}
void TMainForm::PasteImage(const QImage& image) {
    ImageList->PasteImage(image);
}

// Commands.
void TMainForm::bt_AddImagesClick() {
    ImageList->AddImagesFromDialog();
}
void TMainForm::bt_OpenClick() {
    NotebookFiles->OpenClick();
}
void TMainForm::bt_SaveClick() {
    NotebookFiles->SaveClick();
}
void TMainForm::bt_CreateExeClick() {
    Exe->CreateExeClick();
}
void TMainForm::bt_AssociateClick() {
    HelpCommands->Associate();
}
void TMainForm::bt_ViewImageClick() {
    Preview->ToggleView();
}
void TMainForm::bt_CopyClick() {
    ImageList->Copy();
}
void TMainForm::bt_PasteClick() {
    ImageList->PasteFromClipboard();
}
void TMainForm::bt_RenameClick() {
    ImageList->OpenRenamePanel();
}
void TMainForm::bt_AcceptRenameClick() {
    ImageList->AcceptRename();
}
void TMainForm::bt_CloseRenameClick() {
    ImageList->CloseRenamePanel();
}
void TMainForm::bt_SaveImageAsClick() {
    ImageSaving->SaveImageAs();
}
void TMainForm::bt_ExtractAllImagesClick() {
    ImageSaving->SaveAllImages();
}
void TMainForm::bt_PrintImageClick() {
    Printing->PrintImage();
}
void TMainForm::bt_RemoveClick() {
    ImageList->Remove();
}
void TMainForm::bt_RemoveAllClick() {
    ImageList->RemoveAll();
}
void TMainForm::bt_HelpClick() {
    HelpCommands->Help();
}
void TMainForm::bt_AboutClick() {
    HelpCommands->About();
}
void TMainForm::bt_FitImageClick() {
    Preview->FitClick();
}
void TMainForm::bt_ZoomInClick() {
    Preview->ZoomInClick();
}
void TMainForm::bt_ZoomOutClick() {
    Preview->ZoomOutClick();
}
void TMainForm::bt_OriginalSizeClick() {
    Preview->OriginalSizeClick();
}
// Only the preview's pixels turn: the stored image and its records stay as they are.
void TMainForm::bt_RotateLeftClick() {
    Preview->ImageView1->RotateLeft();
}
void TMainForm::bt_RotateRightClick() {
    Preview->ImageView1->RotateRight();
}
void TMainForm::bt_ClearExifClick() {
    MetadataEditing->ClearExif();
}
void TMainForm::bt_AssignExifClick() {
    MetadataEditing->SaveExifChanges();
}
void TMainForm::bt_ClearIPTCClick() {
    MetadataEditing->ClearIptc();
}
void TMainForm::SpeedButton14Click() {
    MetadataEditing->SaveIptcChanges();
}
void TMainForm::bt_ClearNotesClick() {
    Notes->ClearNote();
}
void TMainForm::SpeedButton15Click() {
    Notes->SaveNote();
}

// Window frame and hover menus.
void TMainForm::bt_MinimizeClick() {
    Frame->MinimizeClick();
}
void TMainForm::bt_RestoreClick() {
    Frame->RestoreClick();
}
void TMainForm::bt_ExitClick() {
    Frame->ExitClick();
}
void TMainForm::bt_CollapseClick() {
    Frame->CollapseClick();
}

// Selection and grids.
void TMainForm::ThumbView1ImageSelect(int idx) {
    Selection->ImageSelect(idx);
}
void TMainForm::ExifParamsToGrid() {
    Selection->ExifParamsToGrid();
}
void TMainForm::GpsParamsToGrid() {
    Selection->GpsParamsToGrid();
}
void TMainForm::StringGrid1SelectCell(int column, int row) {
    Selection->SelectCell(Selection->StringGrid1, column, row);
}
void TMainForm::StringGrid2SelectCell(int column, int row) {
    Selection->SelectCell(Selection->StringGrid2, column, row);
}
void TMainForm::StringGrid3SelectCell(int column, int row) {
    Selection->SelectCell(Selection->StringGrid3, column, row);
}
void TMainForm::StringGrid1DrawCell(QPainter& painter, int column, int row, const QRect& rect,
                                    bool focusedCurrent) {
    Selection->DrawCell(Selection->StringGrid1, painter, column, row, rect, focusedCurrent);
}
void TMainForm::StringGrid2DrawCell(QPainter& painter, int column, int row, const QRect& rect,
                                    bool focusedCurrent) {
    Selection->DrawCell(Selection->StringGrid2, painter, column, row, rect, focusedCurrent);
}
void TMainForm::StringGrid3DrawCell(QPainter& painter, int column, int row, const QRect& rect,
                                    bool focusedCurrent) {
    Selection->DrawCell(Selection->StringGrid3, painter, column, row, rect, focusedCurrent);
}

}  // namespace kn
