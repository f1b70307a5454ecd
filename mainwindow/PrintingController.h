#pragma once

#include <functional>
#include <utility>

#include "mainwindow/WindowDialogs.h"

namespace kn {

class TImageView;

// Print Image: the print preview and printing of the image the preview shows. Like every menu
// command it closes the hover menus first.
class TPrintingController {
public:
    // `preview` is the image view whose image is printed; `closeHoverMenus` closes the window's
    // hover menus.
    TPrintingController(TImageView& preview, const TWindowDialogs& dialogs,
                        std::function<void()> closeHoverMenus)
        : preview_(preview), dialogs_(dialogs), closeHoverMenus_(std::move(closeHoverMenus)) {}

    void PrintImage();

private:
    TImageView& preview_;
    const TWindowDialogs& dialogs_;
    std::function<void()> closeHoverMenus_;
};

}  // namespace kn
