#pragma once

#include "widgets/logic/StripGeometry.h"

namespace kn {

// What the scroll rules need of the strip.
class IStripView {
public:
    virtual ~IStripView() = default;
    virtual int ImageCount() const = 0;
    virtual int ViewY() const = 0;
    // Clamps to 0..MaxViewY.
    virtual void SetViewY(int viewY) = 0;
    virtual int MaxViewY() const = 0;
    virtual bool FullyVisible(int index) const = 0;
    // The top edge of an image's cell in content coordinates.
    virtual int CellContentY(int index) const = 0;
};

// A strip described by its geometry alone; the tests drive the rules through it.
class GeometryStripView : public IStripView {
public:
    explicit GeometryStripView(const StripGeometry& geometry, int viewY = 0)
        : geometry_(geometry), viewY_(geometry.ClampViewY(viewY)) {}

    const StripGeometry& Geometry() const { return geometry_; }

    int ImageCount() const override { return geometry_.count; }
    int ViewY() const override { return viewY_; }
    void SetViewY(int viewY) override { viewY_ = geometry_.ClampViewY(viewY); }
    int MaxViewY() const override { return geometry_.MaxViewY(); }
    bool FullyVisible(int index) const override { return geometry_.FullyVisible(index, viewY_); }
    int CellContentY(int index) const override { return geometry_.CellContentY(index); }

private:
    StripGeometry geometry_;
    int viewY_ = 0;
};

// The strip's scroll bookkeeping: the recorded view positions, the two scroll buttons (bt_Down
// scrolls towards the first image, bt_App towards the last) and their 75 ms timers. The window
// calls the handler that matches each event, then shows the buttons and runs the timers as the
// flags say.
class StripScroll {
public:
    static constexpr int kTimerIntervalMs = 75;
    static constexpr int kTimerStep = 10;
    static constexpr int kWheelNotch = 120;

    // The recorded largest view position and the position the timers step from; a copy of the
    // real one, brought up to date only by the handlers below.
    int StripMaxViewY = 0;
    int StripViewY = 0;

    bool DownVisible = false;
    bool AppVisible = false;
    bool TimerDownEnabled = false;
    bool TimerAppEnabled = false;

    void DownPressed() { TimerDownEnabled = true; }
    void DownReleased() { TimerDownEnabled = false; }
    void AppPressed() { TimerAppEnabled = true; }
    void AppReleased() { TimerAppEnabled = false; }

    // One tick each. The test comes before the step, so each direction runs one tick past its
    // end (the real position is clamped) before it stops.
    void TimerDownTick(IStripView& view);
    void TimerAppTick(IStripView& view);

    // Before the strip scrolls for the wheel (delta 120 a notch, positive away from the user).
    void Wheel(const IStripView& view, int delta);

    // After the strip has scrolled itself (change code 0 for the wheel and the keyboard).
    void ViewChanged(const IStripView& view, int changeCode);

    // The strip's panel changed size: the selected image comes into view 10 pixels below the
    // top edge as far as the range allows (with no image selected the position stays, clamped
    // to the new range); an empty strip hides both buttons.
    void Resize(IStripView& view, int selectedIndex);

    // After images were added, pasted or opened.
    void RecordAfterLoad(const IStripView& view);

    // bt_App shows exactly when the last image is not fully visible, bt_Down exactly when the
    // first is not; an empty strip shows both.
    void ApplyButtonRule(const IStripView& view);
};

}  // namespace kn
