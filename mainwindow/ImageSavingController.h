#pragma once

#include <functional>
#include <string>
#include <utility>

#include "mainwindow/WindowDialogs.h"

namespace kn {

class TImageStore;
class TImageView;

// Saving the notebook's images as image files: Save Image As writes the selected image through
// the image file dialog, Save All Images every image as a JPEG file into a folder chosen with the
// folder picker (SaveAllImagesTo does the writing). Both programs save this way, each through its
// own image file dialog.
class TImageSavingController {
public:
    // `preview` is the image view whose record Save Image As writes with the picture;
    // `closeHoverMenus` closes the window's hover menus.
    TImageSavingController(TImageStore& images, TImageView& preview, const TWindowDialogs& dialogs,
                           std::function<void()> closeHoverMenus)
        : images_(images),
          preview_(preview),
          dialogs_(dialogs),
          closeHoverMenus_(std::move(closeHoverMenus)) {}

    // The selected image, with its alpha channel, goes into the image file dialog in save mode
    // with the preview's record; the dialog writes the file as it closes with Save. Nothing
    // happens while the preview is empty.
    void SaveImageAs();
    // The folder picker opens at SaveAllImagesFolder(); once the user has confirmed a folder, which
    // SaveAllImagesFolder() then keeps, every image is written there. Nothing happens for an empty
    // notebook or a cancelled picker.
    void SaveAllImages();
    // The folder Save All Images last wrote to, where its picker opens next.
    const std::string& SaveAllImagesFolder() const { return saveAllImagesFolder_; }
    void SetSaveAllImagesFolder(std::string folder) { saveAllImagesFolder_ = std::move(folder); }

private:
    // Shows the folder picker at `path`; when the user confirms a folder with Ok, writes it into
    // `path` and returns true, else leaves `path` as it was.
    bool ChooseDirectory(std::string& path);

    TImageStore& images_;
    TImageView& preview_;
    const TWindowDialogs& dialogs_;
    std::function<void()> closeHoverMenus_;
    std::string saveAllImagesFolder_;
};

}  // namespace kn
