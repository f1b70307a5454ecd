/*
 * Builds a frameless dialog whose 1-pixel contents margin, filled with the form colour, borders a
 * fixed-size client area. A face given to SetFace sits inside that border and is watched, so each
 * resize of it and each showing of the form refit the window to what ClientSizeFor gives for the
 * face.
 */
#include "widgets/FramelessForm.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>

#include "widgets/Colors.h"

namespace kn {

TFramelessForm::TFramelessForm(QWidget* parent, const QString& objectName, QSize clientSize)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(objectName);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, FormColor());
    setPalette(colours);
    setContentsMargins(1, 1, 1, 1);
    SetClientSize(clientSize);
}

QSize TFramelessForm::ClientSize() const {
    return size() - QSize(2, 2);
}

void TFramelessForm::SetClientSize(QSize size) {
    // The border adds 2 to each side: a 400 × 300 client area makes a 402 × 302 window.
    setFixedSize(size + QSize(2, 2));
}

void TFramelessForm::MoveToDesktopCentre() {
    if (QScreen* desktop = screen()) {
        QRect place = geometry();
        place.moveCenter(desktop->availableGeometry().center());
        move(place.topLeft());
    }
}

void TFramelessForm::MoveToOwnerCentre() {
    if (QWidget* owner = parentWidget()) {
        QRect place = geometry();
        place.moveCenter(owner->window()->geometry().center());
        move(place.topLeft());
    }
}

void TFramelessForm::reject() {
    done(2);
}

void TFramelessForm::SetFace(QWidget* face) {
    face_ = face;
    face->move(1, 1);
    if (QLayout* layout = face->layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    face->installEventFilter(this);
    FitToFace();
}

void TFramelessForm::FitToFace() {
    if (!face_)
        return;
    // Texts set since the last layout (a caption, a name) are measured first.
    if (QLayout* layout = face_->layout())
        layout->activate();
    SetClientSize(ClientSizeFor(face_->size()));
}

bool TFramelessForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == face_ && event->type() == QEvent::Resize)
        FitToFace();
    return QDialog::eventFilter(watched, event);
}

void TFramelessForm::showEvent(QShowEvent* event) {
    // The window appears at the size its texts need now.
    FitToFace();
    QDialog::showEvent(event);
}

}  // namespace kn
