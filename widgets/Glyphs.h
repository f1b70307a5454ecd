#pragma once

#include <QColor>
#include <QPixmap>

namespace kn {

// The pictures the windows carry: button glyphs, menu icons and wallpapers, drawn here rather
// than stored as bitmaps.
enum class Glyph {
    Help,
    About,
    Minimize,
    Maximize,
    Restore,
    Exit,
    PanelClose,  // hides the info panel
    PanelShow,   // shows it again
    Notebook,
    Images,
    AddImages,
    Open,
    Save,
    CreateExe,
    Associate,
    ViewThumbnails,
    ViewSelected,
    Copy,
    Paste,
    Rename,
    SaveImage,
    SaveAll,
    Print,
    Remove,
    RemoveAll,
    FitImage,
    ZoomIn,
    ZoomOut,
    OriginalSize,
    RotateLeft,
    RotateRight,
    ScrollUp,
    ScrollDown,
};

QPixmap MakeGlyph(Glyph glyph, int size, const QColor& color);

// A tile for the wallpapers of the strip, the preview and the filled panels.
QPixmap WallpaperTile(const QColor& base);

}  // namespace kn
