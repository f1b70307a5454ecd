#pragma once

namespace kn {

class TMainForm;

// Print Image: the print preview and printing of the image the preview shows. Like every menu
// command it closes the hover menus first.
class TPrintingController {
public:
    explicit TPrintingController(TMainForm& form) : form_(form) {}

    void PrintImage();

private:
    TMainForm& form_;
};

}  // namespace kn
