/*
 * Tests the zoom helpers. The label rounds halves to even, the buttons step by 10 and refuse a
 * zoom of 0 or less, and the wheel steps by 8 per cent, rounded, at least 1. FitZoom uses the
 * tighter of the two ratios, CenteredLeft halves a difference toward zero, and ToggledLayout
 * switches between the two layouts.
 */
#include "mainwindow/logic/ViewZoom.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

// 12.5 gives 12 and 13.5 gives 14: a half goes to the even neighbour.
TEST(ViewZoom, LabelRoundsHalvesToEven) {
    const struct {
        double zoom;
        const char* label;
    } cases[] = {
        {12.5, "Zoom: 12"}, {13.5, "Zoom: 14"},           {47.5, "Zoom: 48"},
        {37.5, "Zoom: 38"}, {100, "Zoom: 100"},           {0.5, "Zoom: 0"},
        {1.5, "Zoom: 2"},   {33.333, "Zoom: 33"},         {66.7, "Zoom: 67"},
        {2.5, "Zoom: 2"},   {1e6 + 0.5, "Zoom: 1000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomLabelText(c.zoom), c.label) << c.zoom;
    EXPECT_EQ(kZoomLabelAtStart, "Zoom:");
}

TEST(ViewZoom, Buttons) {
    // Both buttons step by 10. 10.5 - 10 = 0.5 is allowed, but from 10 or 4 the result would be 0
    // or less, so the zoom stays.
    EXPECT_EQ(ZoomInStep(37.5), 47.5);
    EXPECT_EQ(ZoomOutStep(47.5), 37.5);
    EXPECT_EQ(ZoomOutStep(10.5), 0.5);
    EXPECT_EQ(ZoomOutStep(10), 10);  // a zoom of 0 is refused
    EXPECT_EQ(ZoomOutStep(4), 4);
    // kOriginalZoom sets 100, and a negative request keeps the current 50.
    EXPECT_EQ(AcceptZoom(50, kOriginalZoom), 100);
    EXPECT_EQ(AcceptZoom(50, -3), 50);
}

TEST(ViewZoom, WheelNotches) {
    const struct {
        double zoom;
        bool towardsUser;
        std::optional<double> next;
    } cases[] = {
        {100, true, 108},         {100, false, 92},    // 8 per cent
        {50, true, 54},           {6.25, true, 7.25},  // at least 1
        {31.25, true, 33.25},                          // 2.5 rounds to 2
        {43.75, true, 47.75},                          // 3.5 rounds to 4
        {1, false, std::nullopt}, {0.5, false, std::nullopt}, {1.5, false, 0.5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WheelZoomStep(c.zoom, c.towardsUser), c.next) << c.zoom;
}

TEST(ViewZoom, FitAndCentring) {
    // 300 / 800 = 0.375 gives 37.5 whichever side is longer. 400 / 100 = 4 gives 400, so fitting
    // may enlarge. A zero size gives no zoom.
    EXPECT_EQ(FitZoom(800, 600, 300, 300), 37.5);
    EXPECT_EQ(FitZoom(600, 800, 300, 300), 37.5);  // turned a quarter, refitted
    EXPECT_EQ(FitZoom(100, 50, 400, 400), 400);
    EXPECT_FALSE(FitZoom(0, 10, 300, 300));
    EXPECT_FALSE(FitZoom(10, 10, 0, 300));

    // (500 - 265) / 2 = 117.5 gives 117, and (200 - 265) / 2 = -32.5 gives -32.
    EXPECT_EQ(CenteredLeft(500, 265), 117);
    EXPECT_EQ(CenteredLeft(266, 265), 0);
    EXPECT_EQ(CenteredLeft(200, 265), -32);  // truncated toward zero
}

TEST(ViewZoom, LayoutSwitch) {
    // From false, the layout has the caption View Thumbnails, image 1, a strip 140 high and a
    // visible preview. From true, it has View Selected and image 2. Feeding previewVisible back
    // flips it.
    EXPECT_EQ(ToggledLayout(false).caption, "View Thumbnails");
    EXPECT_EQ(ToggledLayout(false).imageIndex, 1);
    EXPECT_EQ(ToggledLayout(false).stripHeight, 140);
    EXPECT_TRUE(ToggledLayout(false).previewVisible);
    EXPECT_EQ(ToggledLayout(true).caption, "View Selected");
    EXPECT_EQ(ToggledLayout(true).imageIndex, 2);
    EXPECT_FALSE(ToggledLayout(ToggledLayout(false).previewVisible).previewVisible);
}

}  // namespace
}  // namespace kn
