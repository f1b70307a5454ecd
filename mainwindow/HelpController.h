#pragma once

namespace kn {

class TMainForm;

// The title bar's Help and About buttons and the Notebook menu's Associate, which makes the
// editor the program that opens notebook files. Not built yet: their buttons are there and do
// nothing (Associate leaves the menus open).
class THelpController {
public:
    explicit THelpController(TMainForm& form) : form_(form) {}

    void Help();
    void About();
    void Associate();

private:
    [[maybe_unused]] TMainForm& form_;
};

}  // namespace kn
