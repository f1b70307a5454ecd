/*
 * Runs the strip's drag-to-reorder state machine. A move with the left button held and a valid
 * source takes None to Pending, and moving kThreshold away from that point takes Pending to
 * Active. A release or a cancel returns to None through End. Each handler returns a Step saying
 * what to repaint, which insertion line to draw and which Move to perform; DropMove derives the
 * move and InsertionLineAt places the line from the geometry's cell corners.
 */
#include "mainwindow/logic/StripDrag.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kn {
namespace {

// Sums are made in 64 bits and clamped back, so coordinates near the int limits saturate instead
// of overflowing.
int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

StripDrag::Step StripDrag::MouseMove(int x, int y, bool leftButtonHeld,
                                     const StripGeometry& geometry, int viewY,
                                     int stripSelectedIndex) {
    Step step;
    switch (phase_) {
        case Phase::None:
            // Pending begins at the first move made with the button held, not at the press, and
            // that move's point becomes the start.
            if (leftButtonHeld && geometry.count > 0 && stripSelectedIndex >= 0 &&
                stripSelectedIndex < geometry.count) {
                phase_ = Phase::Pending;
                startX_ = x;
                startY_ = y;
                // Selection by mouse is switched off while the drag is pending, so that the views
                // stop selecting under the moving mouse.
                step.mouseSelect = false;
            }
            return step;
        case Phase::Pending: {
            const long dx = std::labs(long(x) - startX_);
            const long dy = std::labs(long(y) - startY_);
            // Either axis reaching kThreshold activates the drag: 5 pixels right and 0 down
            // activates it, but 4 and 4 does not.
            if (dx < kThreshold && dy < kThreshold)
                return step;
            phase_ = Phase::Active;
            break;
        }
        case Phase::Active:
            break;
    }
    step.repaint = true;
    // Outside the client area the repaint still clears the old line, but no new line is drawn.
    if (geometry.ContainsClientPoint(x, y))
        step.line = InsertionLineAt(geometry, geometry.IndexAt(x, y, viewY), viewY);
    return step;
}

StripDrag::Step StripDrag::MouseRelease(int x, int y, const StripGeometry& geometry, int viewY,
                                        int stripSelectedIndex) {
    if (phase_ == Phase::None) {
        Step step;
        step.mouseSelect = true;
        return step;
    }
    // This is read before End() resets the phase, which would otherwise make every release look
    // like a release without a drag.
    const bool dropped = phase_ == Phase::Active && geometry.ContainsClientPoint(x, y);
    Step step = End();
    if (dropped) {
        step.move = DropMove(stripSelectedIndex, geometry.IndexAt(x, y, viewY), geometry.count);
    }
    return step;
}

StripDrag::Step StripDrag::Leave() {
    Step step;
    if (phase_ == Phase::Active)
        step.repaint = true;
    return step;
}

StripDrag::Step StripDrag::Cancel() {
    if (phase_ == Phase::None)
        return {};
    return End();
}

StripDrag::Step StripDrag::End() {
    phase_ = Phase::None;
    Step step;
    step.repaint = true;
    step.endDrag = true;
    step.mouseSelect = true;
    return step;
}

std::optional<StripDrag::Move> DropMove(int source, int target, int count) {
    if (count <= 0 || source < 0 || source >= count || target < 0 || target > count)
        return std::nullopt;
    // A drop after the last image ends the image at the last index. Example: count 3, source 0 and
    // target 3 give Move{0, 3, 2}.
    return StripDrag::Move{source, target, target == count ? count - 1 : target};
}

InsertionLine InsertionLineAt(const StripGeometry& geometry, int target, int viewY) {
    const int x0 = geometry.CellContentX(target);
    const int y0 = ClampToInt(int64_t(geometry.CellContentY(target)) - viewY);
    // Example: thumbWidth 120 and a cell at x 10 give x1 20 and x2 120.
    return {target, ClampToInt(int64_t(x0) + 10),
            ClampToInt(int64_t(x0) + geometry.thumbWidth - 10), y0};
}

}  // namespace kn
