#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

#include "platform/base/ErrorGuard.h"
#include "platform/base/Notifier.h"

namespace kn {

// The text with places where a line may break after each "/" and inside every run of more than
// 32 characters that has none, so that long paths and names wrap instead of widening their box.
// The places are zero-width spaces: the text reads as it was.
QString WrappableText(const QString& text);

// A message box over the dialog that asks (or the active window) with the application's title as
// its caption, whose text wraps long paths and which is never wider than the screen's work
// area; shown, it stands over the centre of that window.
std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton);

// Shows errors, the program's plain messages and its questions in such message boxes.
// Installed for the lifetime of the object.
class TMessageBoxes : public IErrorReporter, public INotifier {
public:
    TMessageBoxes();
    ~TMessageBoxes() override;
    TMessageBoxes(const TMessageBoxes&) = delete;
    TMessageBoxes& operator=(const TMessageBoxes&) = delete;

    void ReportError(const std::string& message) override;
    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& question) override;
    // Save, Don't Save and Cancel; Esc and closing the box answer Cancel.
    TSaveAnswer AskSaveChanges(const std::string& question) override;

private:
    ScopedErrorReporter reporter_;
    ScopedNotifier notifier_;
};

}  // namespace kn
