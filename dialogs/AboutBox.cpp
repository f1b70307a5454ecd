#include "dialogs/AboutBox.h"

namespace kn {

TAboutBox::TAboutBox(QWidget* parent)
    : TFramelessForm(parent, QStringLiteral("AboutBox"), QSize(244, 347)) {}

}  // namespace kn
