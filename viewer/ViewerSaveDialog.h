#pragma once

#include "dialogs/SaveDialogForm.h"

namespace kn {

// The viewer's image file dialog: the editor's, standing at the centre of the desktop, with black
// picture views, its own caption colour, no icon files (neither listed nor written) and the size
// of the clicked file under its name.
TSaveDialogSetup ViewerSaveDialogSetup();

}  // namespace kn
