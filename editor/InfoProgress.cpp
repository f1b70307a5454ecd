/*
 * Forwards the notebook commands' progress calls to the info form. Show sets both labels and shows
 * the form, and Close hides it.
 */
#include "editor/InfoProgress.h"

namespace kn {

void TInfoProgress::Show(const std::string& operation, const std::string& file) {
    form_.Label1->setText(QString::fromStdString(operation));
    form_.Label2->setText(QString::fromStdString(file));
    form_.ShowNow();
}

void TInfoProgress::SetRange(int max, int position) {
    form_.ProgressBar1->SetMax(max);
    form_.ProgressBar1->SetPosition(position);
}

void TInfoProgress::SetPosition(int position) {
    form_.Step(position);
}

void TInfoProgress::Close() {
    form_.hide();
}

}  // namespace kn
