#pragma once

namespace kn {

class TMainForm;

// The title bar's Help and About buttons and the Notebook menu's Associate, which makes the
// editor the program that opens notebook files (Associate leaves the menus open).
class THelpController {
public:
    explicit THelpController(TMainForm& form) : form_(form) {}

    void Help();
    void About();
    void Associate();

private:
    TMainForm& form_;
};

}  // namespace kn
