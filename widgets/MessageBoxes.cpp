#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace kn {

TMessageBoxes::TMessageBoxes() : reporter_(*this), notifier_(*this) {}

TMessageBoxes::~TMessageBoxes() = default;

void TMessageBoxes::ReportError(const std::string& message) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                          QString::fromStdString(message));
}

void TMessageBoxes::ShowMessage(const std::string& text) {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                             QString::fromStdString(text));
}

bool TMessageBoxes::AskYesNo(const std::string& question) {
    return QMessageBox::question(
               QApplication::activeWindow(), QApplication::applicationDisplayName(),
               QString::fromStdString(question), QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace kn
