#pragma once

#include <string>

namespace kn {

class TMainForm;

// Saving the notebook's images as image files: Save Image As for the selected image and Save
// All Images into a folder. The commands are not built yet: like every menu command they close
// the hover menus first, and stop there.
class TImageSavingController {
public:
    explicit TImageSavingController(TMainForm& form) : form_(form) {}

    void SaveImageAs();
    void SaveAllImages();

    // The folder Save All Images last wrote to.
    std::string SaveAllImagesFolder;

private:
    TMainForm& form_;
};

}  // namespace kn
