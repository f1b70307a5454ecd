#pragma once

#include <QLabel>

#include "widgets/FramelessForm.h"
#include "widgets/SmoothProgressBar.h"

namespace kn {

// The progress window of the long commands: the operation, the file it concerns and a bar. It
// stays on top of the desktop, has no buttons and no code of its own: the commands fill it,
// step it and close it. Texts and bar keep their values from one use to the next. The operation
// takes the room its text needs in the desktop's fonts, the design's size being the least, and
// a file name too long for the window is cut with "…".
class TInfoForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget* parent = nullptr);

    // The operation ("Save Notebook") and the file it concerns (empty: none).
    void SetOperation(const QString& operation);
    void SetFile(const QString& file);
    // The bar from 0 to `max`, standing at `position`; drawn at the next paint.
    void SetBar(double max, double position);

    // Shows the window as it stands (not modal), centred over the window it belongs to, and
    // paints it and its bar at once: it is on the screen when this returns.
    void ShowNow();
    // Sets the bar's position and paints the bar at once.
    void Step(double position);

private:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    TSmoothProgressBar* ProgressBar1 = nullptr;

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
