#pragma once

namespace kn {

class TMainForm;

// Print Image: the print preview and printing of the selected image. Not built yet: like every
// menu command it closes the hover menus first, and stops there.
class TPrintingController {
public:
    explicit TPrintingController(TMainForm& form) : form_(form) {}

    void PrintImage();

private:
    TMainForm& form_;
};

}  // namespace kn
