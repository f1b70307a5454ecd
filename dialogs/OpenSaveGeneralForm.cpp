#include "dialogs/OpenSaveGeneralForm.h"

namespace kn {

TOpenSaveGeneralForm::TOpenSaveGeneralForm(QWidget* parent)
    : TFramelessForm(parent, QStringLiteral("OpenSaveGeneralForm"), QSize(506, 411)) {}

}  // namespace kn
