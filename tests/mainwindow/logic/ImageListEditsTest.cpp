/*
 * Checks the list edits behind moving and removing images. MoveListEntry returns where the moved
 * entry ends up, or -1 when the source index is out of range. RemoveListEntry refuses out-of-range
 * indices and leaves the list unchanged. SelectionAfterRemove picks the entry to select next, and
 * FrameCaption numbers frames from 1.
 */
#include "mainwindow/logic/ImageListEdits.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

using Names = std::vector<std::string>;

// A target past the end lands at the last position, so moving 0 to 4 or to 99 among four entries
// returns 3. Moving an entry onto its own index changes nothing and returns that index.
TEST(ImageListEdits, MoveEntry) {
    const struct {
        int from;
        int to;
        Names after;
        int at;
    } cases[] = {
        {0, 2, {"B", "C", "A", "D"}, 2},  // forward: after the thumbnail under the line
        {3, 1, {"A", "D", "B", "C"}, 1},  // backward: before it
        {0, 4, {"B", "C", "D", "A"}, 3},  // past the last: to the end
        {0, 99, {"B", "C", "D", "A"}, 3},  {2, 2, {"A", "B", "C", "D"}, 2},
        {4, 0, {"A", "B", "C", "D"}, -1},  // no such entry
        {-1, 0, {"A", "B", "C", "D"}, -1},
    };
    for (const auto& c : cases) {
        Names list = {"A", "B", "C", "D"};
        EXPECT_EQ(MoveListEntry(list, c.from, c.to), c.at) << c.from << " to " << c.to;
        EXPECT_EQ(list, c.after) << c.from << " to " << c.to;
    }
}

TEST(ImageListEdits, RemoveTable) {
    const struct {
        const char* what;
        Names before;
        int removed;
        Names after;
        int selected;
    } cases[] = {
        {"middle", {"A", "B", "C"}, 1, {"A", "C"}, 1},  // the one that followed it
        {"last", {"A", "B", "C"}, 2, {"A", "B"}, 1},    // the new last one
        {"first", {"A", "B", "C"}, 0, {"B", "C"}, 0},
        {"only", {"A"}, 0, {}, -1},
    };
    // SelectionAfterRemove gets the removed index and the new size. It keeps the same index while
    // an entry remains there, steps back to the new last entry after the last one is removed, and
    // gives -1 once the list is empty.
    for (const auto& c : cases) {
        Names list = c.before;
        EXPECT_TRUE(RemoveListEntry(list, c.removed)) << c.what;
        EXPECT_EQ(list, c.after) << c.what;
        EXPECT_EQ(SelectionAfterRemove(c.removed, static_cast<int>(list.size())), c.selected)
            << c.what;
    }
    // An index equal to the size, or a negative one, is refused and leaves the single entry in
    // place.
    Names list = {"A"};
    EXPECT_FALSE(RemoveListEntry(list, 1));
    EXPECT_FALSE(RemoveListEntry(list, -1));
    EXPECT_EQ(list, Names{"A"});
    EXPECT_EQ(FrameCaption(0), "Frame 1");
    EXPECT_EQ(FrameCaption(11), "Frame 12");
}

}  // namespace
}  // namespace kn
