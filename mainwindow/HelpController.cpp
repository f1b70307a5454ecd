/*
 * Carries out Help, About and Associate by handing the program's folder, the dialogs' about box or
 * the program's own file path to the shell helpers.
 */
#include "mainwindow/HelpController.h"

#include <QCoreApplication>

#include "mainwindow/ShellCommands.h"

namespace kn {

void THelpController::Help() {
    OpenHelpDocument(QCoreApplication::applicationDirPath().toStdString());
}

void THelpController::About() {
    ShowAboutBox(dialogs_.AboutBox);
}

void THelpController::Associate() {
    AssociateNotebookFiles(QCoreApplication::applicationFilePath().toStdString());
}

}  // namespace kn
