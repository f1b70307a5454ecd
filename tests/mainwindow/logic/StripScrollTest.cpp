#include "mainwindow/logic/StripScroll.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

// One column of ten images, 300 pixels high: content 10 + 10 x 130 = 1310, largest view
// position 1010.
StripGeometry TenInAColumn() {
    StripGeometry g;
    g.gridWidth = 1;
    g.clientWidth = 150;
    g.clientHeight = 300;
    g.count = 10;
    return g;
}

TEST(StripScroll, DownButtonStepsToTheTopAndStops) {
    GeometryStripView view(TenInAColumn(), 25);
    StripScroll scroll;
    scroll.StripViewY = 25;
    scroll.DownVisible = true;
    scroll.DownPressed();
    std::vector<int> positions;
    for (int tick = 0; tick < 3; ++tick) {
        scroll.TimerDownTick(view);
        positions.push_back(view.ViewY());
    }
    EXPECT_EQ(positions, (std::vector<int>{15, 5, 0}));  // -5 is clamped
    EXPECT_EQ(scroll.StripViewY, -5);
    EXPECT_TRUE(scroll.TimerDownEnabled);
    EXPECT_TRUE(scroll.DownVisible);

    scroll.TimerDownTick(view);  // one tick past the end stops it
    EXPECT_FALSE(scroll.TimerDownEnabled);
    EXPECT_EQ(scroll.StripViewY, 0);
    EXPECT_EQ(view.ViewY(), 0);
    EXPECT_FALSE(scroll.DownVisible);
    EXPECT_TRUE(scroll.AppVisible);  // the last image is out of view

    scroll.TimerDownTick(view);  // a stray tick after the stop changes nothing
    EXPECT_EQ(scroll.StripViewY, 0);
}

TEST(StripScroll, WheelAtTheTopThenAppButton) {
    GeometryStripView view(TenInAColumn(), 0);
    StripScroll scroll;
    scroll.Wheel(view, 120);  // away from the user, before the strip scrolls
    EXPECT_EQ(scroll.StripViewY, -120);
    EXPECT_EQ(scroll.StripMaxViewY, 1010);

    scroll.AppPressed();
    std::vector<int> positions;
    for (int tick = 0; tick < 14; ++tick) {
        scroll.TimerAppTick(view);
        positions.push_back(view.ViewY());
    }
    // The strip moves only once StripViewY has climbed back past 0.
    EXPECT_EQ(positions, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 20}));
    EXPECT_EQ(scroll.StripViewY, 20);
    EXPECT_TRUE(scroll.DownVisible);
    scroll.AppReleased();
    scroll.TimerAppTick(view);
    EXPECT_EQ(view.ViewY(), 20);

    // Towards the user at the bottom.
    view.SetViewY(1010);
    scroll.Wheel(view, -240);
    EXPECT_EQ(scroll.StripViewY, 1250);
    scroll.Wheel(view, -2147483647 - 1);  // no wrap-around
    EXPECT_EQ(scroll.StripViewY, 2147483647);
}

TEST(StripScroll, AppButtonStopsOneTickPastTheEnd) {
    GeometryStripView view(TenInAColumn(), 1000);
    StripScroll scroll;
    scroll.StripViewY = 1005;
    scroll.StripMaxViewY = 1010;
    scroll.AppPressed();
    scroll.TimerAppTick(view);
    EXPECT_EQ(scroll.StripViewY, 1015);
    EXPECT_EQ(view.ViewY(), 1010);
    EXPECT_TRUE(scroll.TimerAppEnabled);
    scroll.TimerAppTick(view);
    EXPECT_FALSE(scroll.TimerAppEnabled);
    EXPECT_EQ(scroll.StripViewY, 1010);
    EXPECT_FALSE(scroll.AppVisible);
    EXPECT_TRUE(scroll.DownVisible);
}

TEST(StripScroll, ResizeBringsTheSelectedImageInView) {
    const struct {
        int count;
        int selected;
        int viewBefore;
        int viewAfter;
        bool down;
        bool app;
    } cases[] = {
        {10, 5, 0, 650, true, true},  // its top 10 pixels below the strip's top
        {10, 0, 500, 0, false, true},
        {10, 9, 0, 1010, true, false},   // as far as the range allows
        {10, -1, 400, 400, true, true},  // none selected: the position stays
        {2, 1, 0, 0, false, false},      // everything fits
    };
    for (const auto& c : cases) {
        StripGeometry g = TenInAColumn();
        g.count = c.count;
        GeometryStripView view(g, c.viewBefore);
        StripScroll scroll;
        scroll.Resize(view, c.selected);
        EXPECT_EQ(view.ViewY(), c.viewAfter) << c.selected;
        EXPECT_EQ(scroll.StripViewY, c.viewAfter);
        EXPECT_EQ(scroll.StripMaxViewY, g.MaxViewY());
        EXPECT_EQ(scroll.DownVisible, c.down) << c.selected;
        EXPECT_EQ(scroll.AppVisible, c.app) << c.selected;
    }

    StripGeometry empty = TenInAColumn();
    empty.count = 0;
    GeometryStripView view(empty);
    StripScroll scroll;
    scroll.DownVisible = scroll.AppVisible = true;
    scroll.StripViewY = 77;
    scroll.Resize(view, 0);
    EXPECT_FALSE(scroll.DownVisible);
    EXPECT_FALSE(scroll.AppVisible);
    EXPECT_EQ(scroll.StripViewY, 77);  // left as it was
    // The rule itself shows both buttons for an empty strip.
    scroll.ApplyButtonRule(view);
    EXPECT_TRUE(scroll.DownVisible);
    EXPECT_TRUE(scroll.AppVisible);
}

TEST(StripScroll, BookkeepingAndViewChanges) {
    GeometryStripView view(TenInAColumn(), 1010);
    StripScroll scroll;
    scroll.RecordAfterLoad(view);
    EXPECT_EQ(scroll.StripMaxViewY, 1010);
    EXPECT_EQ(scroll.StripViewY, 1010);
    EXPECT_TRUE(scroll.DownVisible);
    EXPECT_FALSE(scroll.AppVisible);

    view.SetViewY(0);  // the strip scrolled itself by the keyboard
    scroll.ViewChanged(view, 1);
    EXPECT_FALSE(scroll.AppVisible);  // other change codes are ignored
    scroll.ViewChanged(view, 0);
    EXPECT_TRUE(scroll.AppVisible);
    EXPECT_FALSE(scroll.DownVisible);
    EXPECT_EQ(scroll.StripViewY, 1010);  // the recorded copy is not brought up to date
}

}  // namespace
}  // namespace kn
