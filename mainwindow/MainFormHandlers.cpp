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
