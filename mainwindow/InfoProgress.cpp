/*
 * Passes a notebook routine's progress calls on to the info form. The command's own texts, and its
 * wish to keep the window up, take precedence over the routine's.
 */
#include "mainwindow/InfoProgress.h"

#include <QCoreApplication>

#include "dialogs/InfoForm.h"

namespace kn {

void TInfoProgress::Show(const std::string& operation, const std::string& file) {
    // value_or keeps the routine's texts only while ShowInstead has given none of its own.
    form_.SetOperation(QString::fromStdString(operation_.value_or(operation)));
    form_.SetFile(QString::fromStdString(file_.value_or(file)));
    form_.ShowNow();
}

void TInfoProgress::SetRange(int max, int position) {
    form_.SetBar(max, position);
    form_.Step(position);
}

void TInfoProgress::SetPosition(int position) {
    form_.Step(position);
}

void TInfoProgress::Close() {
    if (!keepOpen_)
        form_.hide();
}

void TInfoProgress::Waiting() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kn
