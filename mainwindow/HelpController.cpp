#include "mainwindow/HelpController.h"

#include <QCoreApplication>

#include "mainwindow/MainForm.h"
#include "mainwindow/ShellCommands.h"

namespace kn {

void THelpController::Help() {
    OpenHelpDocument(QCoreApplication::applicationDirPath().toStdString());
}

void THelpController::About() {
    ShowAboutBox(form_.AboutBox);
}

void THelpController::Associate() {
    AssociateNotebookFiles(QCoreApplication::applicationFilePath().toStdString());
}

}  // namespace kn
