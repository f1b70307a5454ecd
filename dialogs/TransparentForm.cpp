#include "dialogs/TransparentForm.h"

namespace kn {

TTransparentForm::TTransparentForm(QWidget* parent)
    : TFramelessForm(parent, QStringLiteral("TransparentForm"), QSize(437, 401)) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
}

}  // namespace kn
