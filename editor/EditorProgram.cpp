#include "editor/EditorProgram.h"

#include "platform/qt/TerminationSignal.h"

namespace kn {

TEditorProgram::TEditorProgram(std::vector<std::string> arguments)
    : MainForm(std::make_unique<TMainForm>(std::move(arguments))),
      InfoForm(new TInfoForm(MainForm.get())),
      OpenSaveGeneralForm(new TOpenSaveGeneralForm(MainForm.get())),
      TransparentForm(new TTransparentForm(MainForm.get())),
      SaveDialogForm(new TSaveDialogForm(MainForm.get())),
      PrintForm(new TPrintForm(MainForm.get())),
      AboutBox(new TAboutBox(MainForm.get())),
      DirectoryDialogForm(new TDirectoryDialogForm(MainForm.get())) {
    OpenSaveGeneralForm->BindExeMode(&MainForm->ExeMode);
    MainForm->InfoForm = InfoForm;
    MainForm->SaveDialogForm = SaveDialogForm;
}

TEditorProgram::~TEditorProgram() = default;

void TEditorProgram::Terminate() {
    CloseForTermination(*MainForm);
}

}  // namespace kn
