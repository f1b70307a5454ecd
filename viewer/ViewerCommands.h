#pragma once

namespace kn {

class TMainForm;

// The commands the viewer does its own way: Save Image As and Save All Images with the viewer's
// image file dialog. Not built yet: like every menu command they close the hover menus first,
// and stop there.
void ViewerSaveImageAs(TMainForm& form);
void ViewerSaveAllImages(TMainForm& form);

}  // namespace kn
