#include "dialogs/PrintForm.h"

namespace kn {

TPrintForm::TPrintForm(QWidget* parent)
    : TFramelessForm(parent, QStringLiteral("PrintForm"), QSize(631, 517)) {}

}  // namespace kn
