#pragma once

#include <QLabel>

#include "widgets/FramelessForm.h"
#include "widgets/SmoothProgressBar.h"

namespace kn {

class TPanel;

// The progress window of the long commands: the operation, the file it concerns and a bar. It
// stays on top of the desktop, has no buttons and no code of its own: the commands fill it,
// step it and close it. Texts and bar keep their values from one use to the next.
class TInfoForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget* parent = nullptr);

    // Shows the window as it stands (not modal), centred over the window it belongs to, and
    // paints it and its bar at once: it is on the screen when this returns.
    void ShowNow();
    // Sets the bar's position and paints the bar at once.
    void Step(double position);

    TPanel* Background = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    TSmoothProgressBar* ProgressBar1 = nullptr;

private:
    // How long showing waits for the window system at the most.
    static constexpr int kOnScreenWaitMs = 1000;
    void WaitUntilOnScreen();
};

// Hides the progress window when a command leaves its scope, whether it ends normally or by an
// error, so a failed command never leaves the window standing on top of the desktop.
class TProgressScope {
public:
    explicit TProgressScope(TInfoForm& form) : form_(form) {}
    ~TProgressScope() { form_.hide(); }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    TInfoForm& form_;
};

}  // namespace kn
