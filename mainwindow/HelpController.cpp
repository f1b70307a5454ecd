#include "mainwindow/HelpController.h"

namespace kn {

void THelpController::Help() {}
void THelpController::About() {}
void THelpController::Associate() {}

}  // namespace kn
