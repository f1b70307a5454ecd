#pragma once

#include <optional>

#include "mainwindow/logic/GridCells.h"
#include "mainwindow/logic/ImageListEdits.h"
#include "widgets/logic/StripGeometry.h"

namespace kn {

// The line that shows where a dragged thumbnail goes: red (colour value 255), 3 pixels wide,
// along the top edge of the target's cell, 10 pixels in from either side, in client
// coordinates. After the last thumbnail it stands at the free place that follows it.
struct InsertionLine {
    int target = 0;
    int x1 = 0;
    int x2 = 0;
    int y = 0;
    bool operator==(const InsertionLine&) const = default;
};

inline constexpr Rgb kInsertionLineColor = Rgb::FromBgr(255);
inline constexpr int kInsertionLineWidth = 3;

InsertionLine InsertionLineAt(const StripGeometry& geometry, int target, int viewY);

// Reordering the strip by dragging a thumbnail, as a state machine fed with the strip's mouse
// events (in client coordinates; the strip holds the mouse while a drag is pending or under
// way, so moves and the release arrive even outside it). Each event returns what the window
// must do.
//
// The press itself is the strip's: it selects the image under the mouse, and the selection
// refresh records it as the selection's index, which is the drag's source. Pressing an image that
// is already selected selects nothing anew, so the index recorded at the last selection or drop
// stays the source (dragging a dropped image again moves it again).
class StripDrag {
public:
    enum class Phase { None, Pending, Active };

    // A drag becomes active once the mouse is this far, horizontally or vertically, from the
    // point where it was begun.
    static constexpr int kThreshold = 5;

    // Move the image at `from` to `to` (to the end when `to` is the image count) in both views;
    // it ends at `finalIndex`, which both views select and which becomes the selection's index.
    // Taking it out and putting it back at `finalIndex` is the same move.
    struct Move {
        int from = 0;
        int to = 0;
        int finalIndex = 0;
        bool operator==(const Move&) const = default;
    };

    struct Step {
        // Turn selection by mouse on or off in both views.
        std::optional<bool> mouseSelect;
        // Repaint the strip, which removes a previous insertion line, then draw `line` if set.
        bool repaint = false;
        std::optional<InsertionLine> line;
        // Perform this move, move the note with it and refill the notes box from the moved
        // image's note.
        std::optional<Move> move;
        // After the move, if any: end both views' drag state, rewrite every top caption
        // (FrameCaption) and turn selection by mouse on again.
        bool endDrag = false;
    };

    Phase CurrentPhase() const { return phase_; }

    // The mouse moved over the strip (or, while the strip holds it, anywhere). A drag begins
    // only with the left button held and the selection's index naming an image.
    Step MouseMove(int x, int y, bool leftButtonHeld, const StripGeometry& geometry, int viewY,
                   int stripSelectedIndex);

    // The left button was released: a drop when a drag is under way and the point lies on the
    // strip; released elsewhere, or before the drag became active, nothing moves.
    Step MouseRelease(int x, int y, const StripGeometry& geometry, int viewY,
                      int stripSelectedIndex);

    // The mouse left the strip: the insertion line goes.
    Step Leave();

    // The drag is abandoned (Esc, focus lost): nothing moves.
    Step Cancel();

private:
    Step End();

    Phase phase_ = Phase::None;
    int startX_ = 0;
    int startY_ = 0;
};

// The move a drop at target `target` (an index from StripGeometry::IndexAt, 0..count) makes of
// the image at `source`; none when the source names no image.
std::optional<StripDrag::Move> DropMove(int source, int target, int count);

}  // namespace kn
