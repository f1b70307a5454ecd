#pragma once

#include <string>

namespace kn {

// Refuses to start the viewer when the session has no display it could show a window on: neither
// DISPLAY nor WAYLAND_DISPLAY is set, and QT_QPA_PLATFORM names no platform. Raises kn::Error
// with a text for the user.
void CheckDisplay();

// Tells the user why the notebook cannot be shown: on stderr, and in a window through the first
// message tool found on PATH (zenity, kdialog, xmessage) when there is a display to show it on.
// Waits until the window is closed.
void TellUser(const std::string& text);

}  // namespace kn
