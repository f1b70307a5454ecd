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
// A drop moves on: to the images it adds or to the notebook it opens.
void TMainForm::FormDropFiles(const std::vector<std::string>& paths) {
    StoreTypedEdits(true);
    ImageList->FormDropFiles(paths);
}
void TMainForm::PasteImage(const QImage& image) {
    ImageList->PasteImage(image);
}

}  // namespace kn
