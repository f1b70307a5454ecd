/*
 * Keeps StripScroll's recorded view positions and button flags in step with an IStripView. The
 * timer ticks move the recorded position by kTimerStep, push it to the view, and stop only once
 * the recorded position lies past its end. Wheel, Resize and RecordAfterLoad refresh the recorded
 * range, and ApplyButtonRule sets both buttons from whether the first and last images are fully
 * visible.
 */
#include "mainwindow/logic/StripScroll.h"

#include <algorithm>
#include <cstdint>

namespace kn {

namespace {

// The recorded positions may run a step past either end; they never wrap.
int Step(int value, int64_t by) {
    return static_cast<int>(std::clamp<int64_t>(value + by, INT32_MIN, INT32_MAX));
}

bool LastNotFullyVisible(const IStripView& view) {
    // On an empty strip this asks about index -1.
    return !view.FullyVisible(view.ImageCount() - 1);
}

bool FirstNotFullyVisible(const IStripView& view) {
    return !view.FullyVisible(0);
}

}  // namespace

void StripScroll::TimerDownTick(IStripView& view) {
    if (!TimerDownEnabled)
        return;
    // Example: a recorded 5 steps to -5 while the view clamps to 0; the next tick sees -5, stops
    // the timer and records 0.
    if (StripViewY < 0) {
        TimerDownEnabled = false;
        StripViewY = 0;
        view.SetViewY(0);
        DownVisible = false;
    } else {
        StripViewY = Step(StripViewY, -kTimerStep);
        view.SetViewY(StripViewY);
    }
    // Each tick recomputes only the button of the opposite direction.
    AppVisible = LastNotFullyVisible(view);
}

void StripScroll::TimerAppTick(IStripView& view) {
    if (!TimerAppEnabled)
        return;
    if (StripViewY > StripMaxViewY) {
        TimerAppEnabled = false;
        StripViewY = StripMaxViewY;
        view.SetViewY(StripMaxViewY);
        AppVisible = false;
    } else {
        StripViewY = Step(StripViewY, kTimerStep);
        view.SetViewY(StripViewY);
    }
    DownVisible = FirstNotFullyVisible(view);
}

void StripScroll::Wheel(const IStripView& view, int delta) {
    StripMaxViewY = view.MaxViewY();
    // The recorded position is not clamped: a view at 0 and a delta of 120 record -120.
    StripViewY = Step(view.ViewY(), -int64_t(delta));
}

void StripScroll::ViewChanged(const IStripView& view, int changeCode) {
    // Any other change code leaves the buttons as they are.
    if (changeCode == 0)
        ApplyButtonRule(view);
}

void StripScroll::Resize(IStripView& view, int selectedIndex) {
    if (view.ImageCount() <= 0) {
        DownVisible = false;
        AppVisible = false;
        return;
    }
    if (selectedIndex >= 0 && selectedIndex < view.ImageCount()) {
        // SetViewY clamps, so a selected image near the end stops at MaxViewY instead of sitting
        // 10 pixels below the top.
        view.SetViewY(view.CellContentY(selectedIndex) - 10);
    } else {
        // Setting the current position again clamps it to the new range.
        view.SetViewY(view.ViewY());
    }
    StripMaxViewY = view.MaxViewY();
    StripViewY = view.ViewY();
    ApplyButtonRule(view);
}

void StripScroll::RecordAfterLoad(const IStripView& view) {
    StripMaxViewY = view.MaxViewY();
    // The end of the range is recorded as the position, without reading the view's position.
    StripViewY = StripMaxViewY;
    ApplyButtonRule(view);
}

void StripScroll::ApplyButtonRule(const IStripView& view) {
    AppVisible = LastNotFullyVisible(view);
    DownVisible = FirstNotFullyVisible(view);
}

}  // namespace kn
