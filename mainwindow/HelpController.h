#pragma once

#include "mainwindow/WindowDialogs.h"

namespace kn {

// The title bar's Help and About buttons and the Notebook menu's Associate, which makes the
// editor the program that opens notebook files (Associate leaves the menus open).
class THelpController {
public:
    explicit THelpController(const TWindowDialogs& dialogs) : dialogs_(dialogs) {}

    void Help();
    void About();
    void Associate();

private:
    const TWindowDialogs& dialogs_;
};

}  // namespace kn
