/*
 * Tests PlaceDesign, which takes items with a design box, an optional needed size and an anchor,
 * and returns each item's placed box along with the container's size. The cases show an item
 * growing to its need, pushing the items that share its rows or columns and the container, while
 * span and right-anchored items follow the container's width.
 */
#include "widgets/logic/DesignPlacement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kn {

// Lets gtest print a DesignBox in failure messages; it sits in namespace kn so that
// argument-dependent lookup finds it.
void PrintTo(const DesignBox& box, std::ostream* out) {
    *out << "(" << box.x << ", " << box.y << ", " << box.width << " x " << box.height << ")";
}

namespace {

// A small dialog, 200 x 100: a caption across the top, a label with a box 7 pixels right of it,
// a list 1 pixel under both, a panel on the list, and a button 4 pixels under the list that
// keeps its distance to the right edge.
enum Part { Caption, Label, Box, List, Over, Button };
// Items are listed in Part order, so a Part value also indexes both the items and the placed
// boxes. A need only sets needWidth and needHeight; its x and y are ignored.
std::vector<DesignItem> Dialog(std::vector<std::pair<Part, DesignBox>> needs = {}) {
    std::vector<DesignItem> items = {
        {{0, 0, 200, 20}, 0, 0, DesignAnchor::Span},
        {{8, 24, 60, 15}},
        {{75, 24, 117, 15}},
        {{8, 40, 184, 40}},
        {{20, 50, 100, 20}},
        {{150, 84, 42, 14}, 0, 0, DesignAnchor::Right},
    };
    for (const auto& [part, need] : needs) {
        items[part].needWidth = need.width;
        items[part].needHeight = need.height;
    }
    return items;
}

TEST(DesignPlacement, WhatFitsStandsInItsDesignPlace) {
    const std::vector<DesignItem> items = Dialog({{Label, {0, 0, 40, 12}}, {Box, {0, 0, 117, 15}}});
    const DesignPlacement placed = PlaceDesign(items, 200, 100);
    EXPECT_EQ(placed.width, 200);
    EXPECT_EQ(placed.height, 100);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(placed.boxes[i], items[i].design) << "item " << i;
}

// Each row: what one item needs, and where that puts every item and how big the container is.
TEST(DesignPlacement, AnItemThatGrowsPushesItsNeighboursAndTheContainer) {
    // The first two rows trace the two-pixel gap: a label needing 65 ends at 73, two pixels before
    // the box at 75, so nothing moves. At 80 it ends at 88, the box moves to 90 and ends at 207,
    // and the container becomes 209 wide. A zero need keeps the design size on that side, as in
    // the taller-label row.
    const struct {
        const char* what;
        std::vector<std::pair<Part, DesignBox>> needs;
        std::vector<std::pair<Part, DesignBox>> moved;  // every other item stays
        int width;
        int height;
    } rows[] = {
        {"a label wider within its gap less two pixels",
         {{Label, {0, 0, 65, 15}}},
         {{Label, {8, 24, 65, 15}}},
         200,
         100},
        {"a label that eats into the gap pushes the box right, the box the container, and the "
         "caption and the button follow",
         {{Label, {0, 0, 80, 15}}},
         {{Label, {8, 24, 80, 15}},
          {Box, {90, 24, 117, 15}},
          {Caption, {0, 0, 209, 20}},
          {Button, {159, 84, 42, 14}}},
         209,
         100},
        {"a taller label pushes the list down, the list the panel on it and the button",
         {{Label, {0, 0, 0, 19}}},
         {{Label, {8, 24, 60, 19}},
          {List, {8, 44, 184, 40}},
          {Over, {20, 54, 100, 20}},
          {Button, {150, 86, 42, 14}}},
         200,
         102},
        {"a panel on the list grows without moving it",
         {{Over, {0, 0, 150, 30}}},
         {{Over, {20, 50, 150, 30}}},
         200,
         100},
        {"a caption that needs more than the container widens it, the button follows",
         {{Caption, {0, 0, 230, 22}}},
         {{Caption, {0, 0, 230, 22}}, {Button, {180, 84, 42, 14}}},
         230,
         100},
        {"a wider button keeps its design distance to the right edge",
         {{Button, {0, 0, 60, 14}}},
         {{Button, {150, 84, 60, 14}}, {Caption, {0, 0, 218, 20}}},
         218,
         100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<DesignItem> items = Dialog(row.needs);
        const DesignPlacement placed = PlaceDesign(items, 200, 100);
        EXPECT_EQ(placed.width, row.width);
        EXPECT_EQ(placed.height, row.height);
        for (size_t i = 0; i < items.size(); ++i) {
            DesignBox expected = items[i].design;
            for (const auto& [part, box] : row.moved)
                if (part == static_cast<Part>(i))
                    expected = box;
            EXPECT_EQ(placed.boxes[i], expected) << "item " << i;
        }
    }
}

// The first item grows from 50 to 70 and ends at 70, so the second moves to 72. That one ends at
// 122 and pushes the third, which shares rows 5 to 10 with it, to 124. The container becomes 124 +
// 50 + 2 = 176 wide. The fourth item, at y 30, shares no row with any of them.
TEST(DesignPlacement, PushesPassFromItemToItemAlongARowOnly) {
    // Three boxes in a row, one far below them: the first grows by 20.
    const std::vector<DesignItem> items = {
        {{0, 0, 50, 10}, 70, 10},
        {{55, 0, 50, 10}},
        {{110, 5, 50, 10}},
        {{110, 30, 50, 10}},
    };
    const DesignPlacement placed = PlaceDesign(items, 170, 50);
    EXPECT_EQ(placed.boxes[1], (DesignBox{72, 0, 50, 10}));
    EXPECT_EQ(placed.boxes[2], (DesignBox{124, 5, 50, 10}));
    EXPECT_EQ(placed.boxes[3], (DesignBox{110, 30, 50, 10})) << "no row in common";
    EXPECT_EQ(placed.width, 176);
}

TEST(DesignPlacement, AWiderContainerTakesTheRightAndSpanItemsAlong) {
    const std::vector<DesignItem> items = Dialog();
    // The fourth argument widens the container: the span caption grows to 260 and the
    // right-anchored button moves by the extra 60, from 150 to 210.
    const DesignPlacement placed = PlaceDesign(items, 200, 100, 260);
    EXPECT_EQ(placed.width, 200) << "the least width stays the design's";
    EXPECT_EQ(placed.boxes[Caption], (DesignBox{0, 0, 260, 20}));
    EXPECT_EQ(placed.boxes[Button], (DesignBox{210, 84, 42, 14}));
    EXPECT_EQ(placed.boxes[List], items[List].design);
}

}  // namespace
}  // namespace kn
