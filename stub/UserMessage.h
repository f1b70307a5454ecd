#pragma once

#include <cstddef>
#include <string>

namespace kn {

// Refuses to start the viewer when the session has no display it could show a window on: neither
// DISPLAY nor WAYLAND_DISPLAY is set, and QT_QPA_PLATFORM names no platform. Raises
// kn::CannotRunHere with a text for the user.
void CheckDisplay();

// Tells the user why the notebook cannot be shown: on stderr, and in a window through the first
// message tool found on PATH (zenity, kdialog, xmessage) when there is a display to show it on.
// Waits, with the signals the stub passes on blocked (BlockStubSignals), until the window is
// closed (0) or one of those signals arrives: the window is closed then and the signal returned.
// The window also closes when the stub is killed.
int TellUser(const std::string& text);

// The text folded into lines of at most width characters at its spaces (runs of spaces become
// one; a longer word stands alone on its line).
std::string FoldLines(const std::string& text, size_t width);

}  // namespace kn
