/*
 * Works out from plain numbers whether a point grabs the resize corner, and what size a drag
 * leaves the window.
 */
#include "mainwindow/FrameRules.h"

#include <algorithm>

namespace kn {

bool InResizeZone(int panelWidth, int panelHeight, int x, int y) {
    return x >= panelWidth - kResizeZone && x <= panelWidth && y >= panelHeight - kResizeZone &&
           y <= panelHeight;
}

WindowSize ResizedWindow(WindowSize size, int dx, int dy) {
    // Each side is clamped on its own: a width of 800 dragged by -100 gives max(760, 700) = 760.
    return WindowSize{std::max(kMinWindowWidth, size.width + dx),
                      std::max(kMinWindowHeight, size.height + dy)};
}

}  // namespace kn
