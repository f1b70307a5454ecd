#pragma once

#include <functional>
#include <string>

namespace kn {

class TMainForm;

// What sets a program's main window apart, given to the shared window when the program makes
// it. What is left empty is the editor's way.
struct TMainFormSetup {
    // Whether closing the window, Open Notebook and Clear All ask to save changes that are not
    // saved first (a program that never writes its notebook does not ask).
    bool asksToSaveChanges = true;
    // Whether files dropped from the desktop are taken.
    bool acceptsDrops = true;
    // The name prefix of the private folders that opening a notebook stages in.
    std::string stagingPrefix = "Temp_Kelvo_Notebook";
    // Whether the start timer runs once the window first shows, and what it does when it fires.
    bool opensAtStart = false;
    std::function<void(TMainForm&)> startTimer;
    // Opens the notebook file at a path, after the start timer was stopped, instead of the
    // editor's Open Notebook.
    std::function<void(TMainForm&, const std::string& path)> openNotebook;
    // The hover menus: the editor's two levels (the title opens the "Notebook" and "Images"
    // headers, each opening its menu), or one menu of the commands that leave the notebook as it
    // is (View Selected, Copy, Save Image As, Save All Images, Print Image) that the title opens
    // itself, standing right under it.
    bool oneImagesMenu = false;
    // Adjusts the window once it is built: the program's title and controls.
    std::function<void(TMainForm&)> configure;
};

}  // namespace kn
