/*
 * Starts the editor. It names the application, sets up the message boxes, builds the program's
 * windows from the command-line arguments, and links a termination signal to Terminate. It then
 * shows the main window and runs the event loop until that window closes.
 */
#include <QApplication>

#include "editor/EditorProgram.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TerminationSignal.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelvonotebook"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvo Notebook"));

    kn::TMessageBoxes messageBoxes;
    // The command line as the system gave it, after the program name.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    kn::TEditorProgram program(std::move(arguments));
    // Declared after program, so it is destroyed first and its handler can never call into a
    // destroyed program.
    kn::TTerminationSignal termination([&program] { program.Terminate(); });

    program.MainForm->show();
    return application.exec();
}
