#pragma once

namespace kn {

// The borderless main window's own frame rules, without pixels.

inline constexpr int kMinWindowWidth = 760;
inline constexpr int kMinWindowHeight = 495;
inline constexpr int kResizeZone = 30;

// True when (x, y) lies in the square at the bottom-right corner of a panel of the given size
// from which the window is resized (edges included).
bool InResizeZone(int panelWidth, int panelHeight, int x, int y);

// A window size after a drag by (dx, dy), kept at the smallest size or more.
struct WindowSize {
    int width;
    int height;
    bool operator==(const WindowSize&) const = default;
};
WindowSize ResizedWindow(WindowSize size, int dx, int dy);

}  // namespace kn
