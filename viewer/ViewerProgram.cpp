#include "viewer/ViewerProgram.h"

#include <features.h>

#include "viewer/ViewerSaveDialog.h"
#include "widgets/Colors.h"
#include "widgets/TerminationSignal.h"

namespace kn {

// What a published notebook needs: the executable carries everything else. The C library is the
// build machine's, which the viewer was compiled against.
QString ViewerRequirementsText() {
    return QStringLiteral(
               "Minimum System Requirements:\n"
               "\n"
               "PC with: \n"
               "x86-64 processor,\n"
               "Linux with the GNU C\n"
               "library %1.%2 or newer,\n"
               "X11 or Wayland\n"
               "desktop.")
        .arg(__GLIBC__)
        .arg(__GLIBC_MINOR__);
}

TViewerProgram::TViewerProgram()
    : MainForm(std::make_unique<TMainForm>(ViewerWindowSetup())),
      SaveDialogForm(new TSaveDialogForm(MainForm.get(), ViewerSaveDialogSetup())),
      PrintForm(new TPrintForm(MainForm.get())),
      InfoForm(new TInfoForm(MainForm.get())),
      TransparentForm(new TTransparentForm(MainForm.get())),
      AboutBox(new TAboutBox(MainForm.get(), QString::fromLatin1(kViewerTitle),
                             TAboutPlacement::ScreenCenter, ViewerRequirementsText())),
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
