/*
 * Tests the tracker that reorders thumbnails by dragging. StripModel copies the window's side of
 * it. Press selects the image under the mouse, but only while mouse selection is on. Apply carries
 * out each Step the tracker returns: it switches mouse selection, records insertion lines, moves
 * names and notes together, and renumbers captions when the drag ends. Drag feeds the tracker
 * one-pixel moves and then a release. The tests check the resulting order, selection, memo lines,
 * captions and phase, and also call DropMove and InsertionLineAt directly.
 */
#include "mainwindow/logic/StripDrag.h"

#include <gtest/gtest.h>

#include "mainwindow/logic/NotesText.h"
#include "tests/widgets/logic/FourColumns.h"

namespace kn {
namespace {

// A strip of named images with notes, driven the way the window drives it: the strip's own
// press selects (the refresh then records it as the selection's index), the drag tracker decides
// the rest.
class StripModel {
public:
    // Each note holds two lines that name its image, so a test can tell whether a note travelled
    // with its image. The geometry is four columns in a 530 x 300 client area.
    explicit StripModel(std::vector<std::string> names) : names(std::move(names)) {
        for (const std::string& name : this->names)
            notes.push_back(name + " line 1|" + name + " line 2|");
        Renumber();
        geometry.gridWidth = 4;
        geometry.clientWidth = 530;
        geometry.clientHeight = 300;
    }

    // The centre of image i's thumbnail.
    static std::pair<int, int> Centre(int i) { return {10 + (i % 4) * 130 + 60, 70}; }

    void Press(int x, int y) {
        // The count is refreshed at every press, so IndexAt reads the image count the names have
        // now.
        geometry.count = static_cast<int>(names.size());
        const int i = geometry.IndexAt(x, y, 0);
        // IndexAt gives the count for the free place after the last image, which selects nothing.
        // Pressing the image that is already selected also changes nothing, so stripSelectedIndex
        // keeps its earlier value.
        if (mouseSelect && i < geometry.count && i != viewSelected) {
            viewSelected = i;
            stripSelectedIndex = i;  // the selection refresh
            memo = MemoLinesFromNote(notes[i]);
        }
    }

    // Each field of a Step is optional, and only the fields that are present act.
    void Apply(const StripDrag::Step& step) {
        if (step.mouseSelect)
            mouseSelect = *step.mouseSelect;
        if (step.line)
            lines.push_back(*step.line);
        if (step.move) {
            // Names and notes move with the same from and to, so each note stays with its image.
            // The selection and the memo then follow finalIndex.
            MoveListEntry(names, step.move->from, step.move->to);
            MoveListEntry(notes, step.move->from, step.move->to);
            viewSelected = step.move->finalIndex;
            stripSelectedIndex = step.move->finalIndex;
            memo = MemoLinesFromNote(notes[step.move->finalIndex]);
            ++moves;
        }
        // Captions are rewritten on every drag end, whether or not anything moved.
        if (step.endDrag)
            Renumber();
    }

    // Press at one point, move in steps of one pixel along x then y to another, release there.
    void Drag(std::pair<int, int> from, std::pair<int, int> to, bool releaseInside = true) {
        Press(from.first, from.second);
        int x = from.first;
        int y = from.second;
        while (x != to.first || y != to.second) {
            // This is the sign of the distance left: +1, -1 or 0. x walks first, and y starts once
            // x has reached its target, so the tracker sees every pixel with the left button down.
            x += (to.first > x) - (to.first < x);
            if (x == to.first)
                y += (to.second > y) - (to.second < y);
            Apply(drag.MouseMove(x, y, true, geometry, 0, stripSelectedIndex));
        }
        if (!releaseInside) {
            // A release outside the strip is played as a leave, a move to x = -40, and a release
            // there.
            Apply(drag.Leave());
            x = -40;
            Apply(drag.MouseMove(x, y, true, geometry, 0, stripSelectedIndex));
        }
        Apply(drag.MouseRelease(x, y, geometry, 0, stripSelectedIndex));
    }

    // FrameCaption(i) gives the caption of position i. kFrames shows that 0..3 become Frame
    // 1..Frame 4.
    void Renumber() {
        captions.clear();
        for (size_t i = 0; i < names.size(); ++i)
            captions.push_back(FrameCaption(static_cast<int>(i)));
    }

    std::vector<std::string> names;
    std::vector<std::string> notes;
    std::vector<std::string> captions;
    std::vector<std::string> memo;
    std::vector<InsertionLine> lines;
    StripGeometry geometry;
    StripDrag drag;
    // Starting at -1 makes the first press select whatever it hits.
    int viewSelected = -1;
    int stripSelectedIndex = 0;
    bool mouseSelect = true;
    int moves = 0;
};

using Names = std::vector<std::string>;

const Names kFrames = {"Frame 1", "Frame 2", "Frame 3", "Frame 4"};

// Thumbnail centres sit at x = 70 + 130 x column. For A after the last, the point (60, 200) lies
// below the only row, so IndexAt gives the count 4 and A ends at index 3. x = 129 is the last
// column of cell 0, so B goes before A. x = 135 falls in 135 / 130 = 1, B's own cell, so nothing
// changes.
TEST(StripDrag, ReorderTable) {
    const struct {
        const char* what;
        int from;
        std::pair<int, int> to;
        Names order;
        int selected;
    } cases[] = {
        {"A onto C", 0, StripModel::Centre(2), {"B", "C", "A", "D"}, 2},
        {"D back onto B", 3, StripModel::Centre(1), {"A", "D", "B", "C"}, 1},
        {"A after the last", 0, {60, 200}, {"B", "C", "D", "A"}, 3},
        {"A onto D", 0, StripModel::Centre(3), {"B", "C", "D", "A"}, 3},
        {"B onto itself", 1, {StripModel::Centre(1).first + 20, 70}, {"A", "B", "C", "D"}, 1},
        {"B onto the last column of A", 1, {129, 70}, {"B", "A", "C", "D"}, 0},
        // The border before a thumbnail belongs to it.
        {"B onto the border between A and B", 1, {135, 70}, {"A", "B", "C", "D"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StripModel strip({"A", "B", "C", "D"});
        // The note is copied before the drag so it can be found after the move.
        const std::string movedNote = strip.notes[c.from];
        strip.Drag(StripModel::Centre(c.from), c.to);
        EXPECT_EQ(strip.names, c.order);
        EXPECT_EQ(strip.captions, kFrames);
        EXPECT_EQ(strip.stripSelectedIndex, c.selected);
        EXPECT_EQ(strip.viewSelected, c.selected);
        EXPECT_EQ(strip.notes[c.selected], movedNote);  // the note travelled with its image
        EXPECT_EQ(strip.memo, MemoLinesFromNote(movedNote));
        for (size_t i = 0; i < strip.names.size(); ++i)
            EXPECT_EQ(strip.notes[i], strip.names[i] + " line 1|" + strip.names[i] + " line 2|");
        EXPECT_TRUE(strip.mouseSelect);
        EXPECT_EQ(strip.drag.CurrentPhase(), StripDrag::Phase::None);
    }
}

TEST(StripDrag, DraggingTheDroppedImageAgainMovesItAgain) {
    StripModel strip({"A", "B", "C", "D"});
    strip.Drag(StripModel::Centre(0), StripModel::Centre(2));
    ASSERT_EQ(strip.names, (Names{"B", "C", "A", "D"}));
    // Pressing A, already selected, selects nothing anew: the drop's index is the source.
    strip.Drag(StripModel::Centre(2), StripModel::Centre(3));
    EXPECT_EQ(strip.names, (Names{"B", "C", "D", "A"}));
    EXPECT_EQ(strip.stripSelectedIndex, 3);
    EXPECT_EQ(strip.memo, (Names{"A line 1", "A line 2"}));
}

TEST(StripDrag, DragsThatMoveNothing) {
    {
        // Moving four pixels on each axis leaves the order and mouse selection as they were.
        SCOPED_TRACE("a four-pixel move starts no drag");
        StripModel strip({"A", "B", "C", "D"});
        auto [x, y] = StripModel::Centre(0);
        strip.Drag({x, y}, {x + 4, y + 4});
        EXPECT_EQ(strip.names, (Names{"A", "B", "C", "D"}));
        EXPECT_TRUE(strip.lines.empty());
        EXPECT_TRUE(strip.mouseSelect);
        // Measured from where the drag began: five pixels make it active.
        strip.Press(x, y);
        // The first move is at the press point itself.
        strip.Apply(strip.drag.MouseMove(x, y, true, strip.geometry, 0, 0));
        strip.Apply(strip.drag.MouseMove(x + 4, y, true, strip.geometry, 0, 0));
        EXPECT_EQ(strip.drag.CurrentPhase(), StripDrag::Phase::Pending);
        // The point at y - 5 is five pixels from the start: the drag becomes Active and draws its
        // first insertion line.
        strip.Apply(strip.drag.MouseMove(x, y - 5, true, strip.geometry, 0, 0));
        EXPECT_EQ(strip.drag.CurrentPhase(), StripDrag::Phase::Active);
        EXPECT_EQ(strip.lines.size(), 1u);
    }
    {
        SCOPED_TRACE("released outside the strip");
        StripModel strip({"A", "B", "C", "D"});
        // Stale captions show that the end of the drag rewrites them even though no move happens.
        strip.captions = {"stale", "stale", "stale", "stale"};
        strip.Drag(StripModel::Centre(0), StripModel::Centre(2), /*releaseInside=*/false);
        EXPECT_EQ(strip.names, (Names{"A", "B", "C", "D"}));
        EXPECT_EQ(strip.moves, 0);
        EXPECT_EQ(strip.captions, kFrames);  // the end of the drag rewrites them
        EXPECT_TRUE(strip.mouseSelect);
    }
    {
        SCOPED_TRACE("an empty strip");
        // With no images, IndexAt gives 0, which is not below the count 0, so the press selects
        // nothing and the drag moves nothing.
        StripModel strip({});
        strip.stripSelectedIndex = 0;
        strip.Drag({70, 70}, {300, 70});
        EXPECT_TRUE(strip.names.empty());
        EXPECT_EQ(strip.moves, 0);
        EXPECT_TRUE(strip.lines.empty());
    }
    {
        SCOPED_TRACE("a stale selected index after Clear All and a new image");
        StripModel strip({"A"});
        strip.viewSelected = 0;        // selected without a refresh of the index
        // The index points past the only image, and the drag must not move anything or stay in a
        // drag phase.
        strip.stripSelectedIndex = 3;  // left over from before
        strip.Drag(StripModel::Centre(0), {300, 70});
        EXPECT_EQ(strip.moves, 0);
        EXPECT_EQ(strip.drag.CurrentPhase(), StripDrag::Phase::None);
        EXPECT_TRUE(strip.mouseSelect);
    }
    {
        SCOPED_TRACE("moving without the left button");
        StripModel strip({"A", "B"});
        StripDrag::Step step = strip.drag.MouseMove(300, 70, false, strip.geometry, 0, 0);
        // Without the left button, the step carries no mouse-selection value at all.
        EXPECT_FALSE(step.mouseSelect);
        EXPECT_EQ(strip.drag.CurrentPhase(), StripDrag::Phase::None);
    }
}

TEST(StripDrag, InsertionLineFollowsTheMouse) {
    StripModel strip({"A", "B", "C", "D"});
    strip.geometry.count = 4;
    auto [x, y] = StripModel::Centre(0);
    strip.Press(x, y);
    StripDrag& drag = strip.drag;
    const StripGeometry& g = strip.geometry;
    // The first move with the button held carries the value false, which turns the strip's own
    // selection off.
    EXPECT_EQ(drag.MouseMove(x, y, true, g, 0, 0).mouseSelect, false);
    // At x = 300 the index is 2. That cell starts at 270, and the line runs 10 pixels in from each
    // side, 280 to 380, along the top edge y = 10. At (60, 200) the index is 4: the free place in
    // row two, with its line at y = 140.
    StripDrag::Step over = drag.MouseMove(300, 70, true, g, 0, 0);
    EXPECT_TRUE(over.repaint);
    EXPECT_EQ(over.line, (InsertionLine{2, 280, 380, 10}));
    EXPECT_EQ(drag.MouseMove(60, 200, true, g, 0, 0).line, (InsertionLine{4, 20, 120, 140}));
    // Leave removes the line, and moves outside the strip draw none. Cancel ends the drag with no
    // move and returns to None.
    StripDrag::Step left = drag.Leave();
    EXPECT_TRUE(left.repaint);
    EXPECT_FALSE(left.line);
    EXPECT_FALSE(drag.MouseMove(-3, 70, true, g, 0, 0).line);
    StripDrag::Step cancelled = drag.Cancel();
    EXPECT_TRUE(cancelled.endDrag);
    EXPECT_FALSE(cancelled.move);
    EXPECT_EQ(drag.CurrentPhase(), StripDrag::Phase::None);
}

TEST(StripDrag, DropMove) {
    // Dropping at the end (target 4 of 4) puts the image at the last index, 3. A source outside
    // 0..count-1, an empty strip, or a target past the count gives no move.
    EXPECT_EQ(DropMove(0, 2, 4), (StripDrag::Move{0, 2, 2}));
    EXPECT_EQ(DropMove(0, 4, 4), (StripDrag::Move{0, 4, 3}));
    EXPECT_EQ(DropMove(2, 2, 4), (StripDrag::Move{2, 2, 2}));
    EXPECT_FALSE(DropMove(4, 0, 4));
    EXPECT_FALSE(DropMove(-1, 0, 4));
    EXPECT_FALSE(DropMove(0, 0, 0));
    EXPECT_FALSE(DropMove(0, 5, 4));
}

TEST(StripDrag, InsertionLineRunsAlongTheTargetsTopEdge) {
    const StripGeometry g = test::FourColumns(4);
    EXPECT_EQ(InsertionLineAt(g, 2, 0), (InsertionLine{2, 280, 380, 10}));
    EXPECT_EQ(InsertionLineAt(g, 0, 0), (InsertionLine{0, 20, 120, 10}));
    // After the last thumbnail: the free place that follows it.
    EXPECT_EQ(InsertionLineAt(g, 4, 0), (InsertionLine{4, 20, 120, 140}));
    // With twelve images, index 5 is row 1, column 1. Its cell starts at x = 140, so the line runs
    // 150 to 250, at y = 140 - 100 = 40 in a view scrolled by 100.
    EXPECT_EQ(InsertionLineAt(test::FourColumns(12), 5, 100), (InsertionLine{5, 150, 250, 40}));
    // The insertion line is drawn in pure red.
    EXPECT_EQ(kInsertionLineColor, (Rgb{255, 0, 0}));
}

}  // namespace
}  // namespace kn
