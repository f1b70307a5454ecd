#include "viewer/ViewerProgram.h"

#include "viewer/ViewerSaveDialog.h"
#include "widgets/Colors.h"
#include "widgets/TerminationSignal.h"

namespace kn {

TViewerProgram::TViewerProgram()
    : MainForm(std::make_unique<TMainForm>(ViewerWindowSetup())),
      SaveDialogForm(new TSaveDialogForm(MainForm.get(), ViewerSaveDialogSetup())),
      PrintForm(new TPrintForm(MainForm.get())),
      InfoForm(new TInfoForm(MainForm.get())),
      TransparentForm(new TTransparentForm(MainForm.get())),
      AboutBox(new TAboutBox(MainForm.get(), QString::fromLatin1(kViewerTitle),
                             TAboutPlacement::ScreenCenter)),
      DirectoryDialogForm(new TDirectoryDialogForm(MainForm.get())) {
    // The viewer's colour picker stands on the notebook's red instead of black.
    QPalette red = TransparentForm->palette();
    red.setColor(QPalette::Window, BgrColor(20639));
    TransparentForm->setPalette(red);
    MainForm->Dialogs.InfoForm = InfoForm;
    MainForm->Dialogs.SaveDialogForm = SaveDialogForm;
    MainForm->Dialogs.PrintForm = PrintForm;
    MainForm->Dialogs.AboutBox = AboutBox;
    MainForm->Dialogs.DirectoryDialogForm = DirectoryDialogForm;
    SaveDialogForm->SetTransparentForm(TransparentForm);
}

TViewerProgram::~TViewerProgram() = default;

void TViewerProgram::Terminate() {
    CloseForTermination(*MainForm);
}

}  // namespace kn
