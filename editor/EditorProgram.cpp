#include "editor/EditorProgram.h"

#include "platform/base/Error.h"
#include "platform/base/Paths.h"

namespace kn {

namespace {

// The editor's main window: every command, files dropped from the desktop taken, and the
// notebook named first on the command line opened about a second after the window shows.
TMainFormSetup EditorWindowSetup(std::vector<std::string> arguments) {
    TMainFormSetup setup;
    setup.withheld = CommandsWithheldBy(kEditorProgram);
    if (!arguments.empty()) {
        setup.opensAtStart = true;
        setup.startTimer = [path = arguments.front()](TMainForm& form) { form.OpenNotebook(path); };
    }
    return setup;
}

// What editors, notebook executables and viewers that were killed left under the cache root:
// folders whose lock nobody holds any more. A cache root that cannot be used is reported by the
// first command that needs it.
void SweepCacheRoot() {
    try {
        SweepStaleFolders(CacheRoot());
    } catch (const Error&) {
    }
}

}  // namespace

TEditorProgram::TEditorProgram(std::vector<std::string> arguments)
    : MainForm(std::make_unique<TMainForm>(EditorWindowSetup(std::move(arguments)))),
      InfoForm(new TInfoForm(MainForm.get())),
      OpenSaveGeneralForm(new TOpenSaveGeneralForm(MainForm.get())),
      TransparentForm(new TTransparentForm(MainForm.get())),
      SaveDialogForm(new TSaveDialogForm(MainForm.get())),
      PrintForm(new TPrintForm(MainForm.get())),
      AboutBox(new TAboutBox(MainForm.get())),
      DirectoryDialogForm(new TDirectoryDialogForm(MainForm.get())) {
    SweepCacheRoot();
    OpenSaveGeneralForm->BindExeMode(&MainForm->Exe->ExeMode());
    MainForm->Dialogs.InfoForm = InfoForm;
    MainForm->Dialogs.SaveDialogForm = SaveDialogForm;
    MainForm->Dialogs.OpenSaveGeneralForm = OpenSaveGeneralForm;
    MainForm->Dialogs.PrintForm = PrintForm;
    MainForm->Dialogs.AboutBox = AboutBox;
    MainForm->Dialogs.DirectoryDialogForm = DirectoryDialogForm;
    SaveDialogForm->SetTransparentForm(TransparentForm);
}

TEditorProgram::~TEditorProgram() = default;

void TEditorProgram::Terminate() {
    MainForm->Terminate();
}

}  // namespace kn
