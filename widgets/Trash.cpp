/*
 * Moves single files to the trash with QFile::moveToTrash after asking a confirmation held in a
 * global pointer, which defaults to a message box and which ScopedTrashConfirmation replaces for
 * its lifetime. Each refusal or failure is reported through the error reporter with a reason; a
 * declined confirmation returns false without a report.
 */
#include "widgets/Trash.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/base/ErrorGuard.h"
#include "widgets/MessageBoxes.h"

namespace kn {
namespace {

class MessageBoxConfirmation : public ITrashConfirmation {
public:
    bool ConfirmTrash(const QString& path) override {
        const QString question =
            QStringLiteral("Are you sure you want to move \"%1\" to the Trash?")
                .arg(QFileInfo(path).fileName());
        // Yes is the default button; any other way of closing the box counts as a refusal.
        return MakeMessageBox(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes)
                   ->exec() == QMessageBox::Yes;
    }
};

MessageBoxConfirmation g_defaultConfirmation;
ITrashConfirmation* g_confirmation = &g_defaultConfirmation;

// Qt puts the trash under the data home and, when that folder is missing, falls back to a trash
// beside the file (or in the current folder); making the data home first keeps the trash where
// the desktop looks for it.
bool MakeDataHome() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is treated as unset, as the XDG base directory rules require;
    // mkpath also succeeds when the folder already exists.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir().mkpath(dataHome);
}

void Report(const QString& path, const QString& reason) {
    ErrorReporter().ReportError(
        QStringLiteral("Cannot move \"%1\" to the trash: %2").arg(path, reason).toStdString());
}

}  // namespace

ScopedTrashConfirmation::ScopedTrashConfirmation(ITrashConfirmation& confirmation)
    : previous_(g_confirmation) {
    g_confirmation = &confirmation;
}

ScopedTrashConfirmation::~ScopedTrashConfirmation() {
    // Nested scopes restore correctly only when they end in reverse order of creation.
    g_confirmation = previous_;
}

bool MoveFileToTrash(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links, so a dangling symbolic link reads as missing; isSymLink still lets
    // it through.
    if (!info.exists() && !info.isSymLink()) {
        Report(path, QStringLiteral("No such file"));
        return false;
    }
    // Only a real folder is refused; a symbolic link to one passes this check.
    if (info.isDir() && !info.isSymLink()) {
        Report(path, QStringLiteral("It is a folder"));
        return false;
    }
    if (!g_confirmation->ConfirmTrash(path))
        return false;
    if (!MakeDataHome()) {
        Report(path, QStringLiteral("The trash folder cannot be made"));
        return false;
    }
    QFile file(path);
    if (!file.moveToTrash()) {
        Report(path, file.errorString().isEmpty() ? QStringLiteral("The move failed")
                                                  : file.errorString());
        return false;
    }
    return true;
}

}  // namespace kn
