#include "widgets/FramelessForm.h"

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

}  // namespace kn
