#pragma once

namespace kn {

class TMainForm;

// The commands the viewer does its own way: Save Image As and Save All Images with the viewer's
// image file dialog, and the IPTC page's Save Changes. Not built yet: like every menu command the
// two saving commands close the hover menus first, and stop there; Save Changes does nothing.
void ViewerSaveImageAs(TMainForm& form);
void ViewerSaveAllImages(TMainForm& form);
void ViewerSaveIptcChanges(TMainForm& form);

}  // namespace kn
