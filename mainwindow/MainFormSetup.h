#pragma once

#include <functional>
#include <string>

#include "mainwindow/Commands.h"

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
    // The commands the program does not offer: their buttons and entries never show, and the
    // menus lay out the others. A program that offers nothing of the Notebook menu has one menu,
    // the Images menu, that the title opens itself, standing right under it; one that offers no
    // Save Changes of the notes shows the notes and the annotation only.
    CommandSet withheld;
    // Adjusts the window once it is built: the program's title and controls.
    std::function<void(TMainForm&)> configure;
};

}  // namespace kn
