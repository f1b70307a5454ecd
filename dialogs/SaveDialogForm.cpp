#include "dialogs/SaveDialogForm.h"

namespace kn {

TSaveDialogForm::TSaveDialogForm(QWidget* parent)
    : TFramelessForm(parent, QStringLiteral("SaveDialogForm"), QSize(640, 505)) {}

}  // namespace kn
