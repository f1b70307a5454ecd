#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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

TSaveAnswer TMessageBoxes::AskSaveChanges(const std::string& question) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(),
                    QString::fromStdString(question),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    QApplication::activeWindow());
    // The desktop's theme may call the button "Discard" or "Close without Saving".
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Don't Save"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            return TSaveAnswer::Save;
        case QMessageBox::Discard:
            return TSaveAnswer::DontSave;
        default:
            return TSaveAnswer::Cancel;
    }
}

}  // namespace kn
