#pragma once

#include <QDialog>

namespace kn {

// The base of the programs' own dialog windows: no system frame, a 1-pixel border in the form
// colour around a client area of a fixed design size, created once and kept for the run. Its
// caller shows it modally and reads the modal result (1, 2 or 6; closing or Esc gives 2). A form
// whose client area is a face laid out by TDesignLayout is as large as that layout says: its
// design size, or more where the fonts of the desktop need it.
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

protected:
    // Makes `face`, a child laid out by a TDesignLayout, the client area: the form takes the
    // face's size, and follows it when a text comes to need more room.
    void SetFace(QWidget* face);
    QWidget* Face() const { return face_; }
    // The client size for a face of `faceSize`: all of it, unless a form shows only its upper
    // part (the image file dialog in open mode).
    virtual QSize ClientSizeFor(QSize faceSize) const { return faceSize; }
    // Takes the size ClientSizeFor gives for the face as its texts need it now; called before
    // the form is placed on the screen and after a change of what ClientSizeFor says.
    void FitToFace();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* face_ = nullptr;
};

}  // namespace kn
