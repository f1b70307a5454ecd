#pragma once

#include "mainwindow/MainFormSetup.h"

namespace kn {

// The viewer's title, also the caption of its main window's title panel and of its About box.
inline constexpr char kViewerTitle[] = "Kelvo Davurozi Voziro";

// The viewer's main window: the editor's window showing the notebook only, with the viewer's
// title and its one menu of the commands that leave the notebook as it is (View Selected, Copy,
// Save Image As, Save All Images, Print Image, which are the editor's commands). About a second
// after it first shows it loads the notebook that the stub of a notebook executable staged, from
// the folder the stub made, and deletes that folder.
TMainFormSetup ViewerWindowSetup();

}  // namespace kn
