// The viewer at the end of every notebook executable: it shows the notebook that the stub staged
// and, when the stub started it from the folder it made, removes its own program file at its end.
#include <QApplication>

#include "platform/base/Notifier.h"
#include "viewer/SelfRemoval.h"
#include "viewer/ViewerProgram.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TerminationSignal.h"

int main(int argc, char** argv) {
    // Decided before anything runs: the program file must still be the one that was started.
    const kn::SelfRemoval removal = kn::SelfRemoval::ForThisProcess();
    int result = 0;
    {
        QApplication application(argc, argv);
        QApplication::setApplicationName(QString::fromLatin1(kn::kViewerTitle));
        QApplication::setApplicationDisplayName(QString::fromLatin1(kn::kViewerTitle));

        kn::TMessageBoxes messageBoxes;
        bool endedBySignal = false;
        {
            kn::TViewerProgram program;
            kn::TTerminationSignal termination([&] {
                endedBySignal = true;
                program.Terminate();
            });
            program.MainForm->show();
            result = application.exec();
        }
        // Nobody is there to read a message when the program is ended from outside.
        if (removal.Armed() && !endedBySignal)
            kn::ShowMessage(kn::kUninstallingMessage);
    }
    removal.Perform();
    return result;
}
