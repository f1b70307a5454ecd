// The viewer at the end of every notebook executable: it shows the notebook that the stub staged
// and, when the stub started it from the folder it made, removes its own program file at its end.
#include <fontconfig/fontconfig.h>

#include <QApplication>

#include "codec/DecodeHelpers.h"
#include "codec/MagickCodec.h"

#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"
#include "viewer/RuntimeEnvironment.h"
#include "viewer/SelfRemoval.h"
#include "viewer/ViewerProgram.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TerminationSignal.h"

int main(int argc, char** argv) {
    // Decided before anything runs: the program file must still be the one that was started.
    const kn::SelfRemoval removal = kn::SelfRemoval::ForThisProcess();
    // Started against the runtime a notebook executable carries: fontconfig and ImageMagick read
    // where their files are from the environment, Qt its plugins' folder when the application
    // starts; then the user's environment is put back before anything can start another program.
    const bool runtime = kn::StartedWithRuntime();
    if (runtime) {
        FcInit();
        kn::LoadMagickWriters();
    }
    int result = 0;
    {
        QApplication application(argc, argv);
        if (runtime) {
            QCoreApplication::libraryPaths();
            // The decode helper runs from the runtime too, against it.
            kn::SetDecodeHelperProgram(kn::JoinPath(kn::RuntimeFolder(), kn::kDecodeHelperName),
                                       kn::RuntimeVariables());
            kn::RestoreUserEnvironment();
        }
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
