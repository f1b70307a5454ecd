#pragma once

#include <QDialog>

namespace kn {

// The base of the programs' own dialog windows: no system frame, a 1-pixel border in the form
// colour around a client area of a fixed design size, created once and kept for the run. Its
// caller shows it modally and reads the modal result (1, 2 or 6; closing or Esc gives 2).
class TFramelessForm : public QDialog {
    Q_OBJECT
public:
    TFramelessForm(QWidget* parent, const QString& objectName, QSize clientSize);

    // The client area inside the border.
    QSize ClientSize() const;
    void SetClientSize(QSize size);
    // Places the window at the centre of its screen's work area.
    void MoveToDesktopCentre();
    // Places the window over the centre of the window it belongs to (when it has one).
    void MoveToOwnerCentre();

    // Closing the window, the exit button and Esc cancel: modal result 2.
    void reject() override;
};

}  // namespace kn
