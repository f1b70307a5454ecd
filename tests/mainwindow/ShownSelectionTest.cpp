// The image the window shows as selected, and the controllers that follow it by themselves: the
// notes box and the zoom label.
#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "mainwindow/Selection.h"
#include "mainwindow/logic/ViewZoom.h"
#include "tests/mainwindow/StoreFixture.h"

namespace kn::test {
namespace {

// Writes down every index it is told, under its name ("a2" shown, "a>2" moved), and runs
// `onShown` after a showing.
class ShownRecorder : public ISelectionObserver {
public:
    ShownRecorder(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}
    std::function<void()> onShown;

private:
    void SelectionShown(int index) override {
        log_.push_back(name_ + std::to_string(index));
        if (onShown)
            onShown();
    }
    void SelectionMoved(int index) override { log_.push_back(name_ + ">" + std::to_string(index)); }
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(ShownSelectionTest, EveryObserverIsToldEachShowingInOrderUntilItLeaves) {
    TSelection selection;
    std::vector<std::string> log;
    ShownRecorder a("a", log), b("b", log), c("c", log);
    EXPECT_EQ(selection.Index(), 0);
    selection.AddObserver(&a);
    selection.AddObserver(&b);
    selection.AddObserver(&c);
    selection.Show(2);
    // The same index again is told again: another image may stand there now.
    selection.Show(2);
    EXPECT_EQ(selection.Index(), 2);
    // An observer that takes another away while it is told: the other is not told any more,
    // already in this round.
    a.onShown = [&] { selection.RemoveObserver(&b); };
    selection.Show(0);
    selection.RemoveObserver(&c);
    selection.Show(1);
    selection.Move(3);
    selection.Record(4);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2", "c2", "a2", "b2", "c2", "a0", "c0", "a1",
                                             "a>3"}));
    EXPECT_EQ(selection.Index(), 4);
}

using SelectionFollowersTest = StoreFixture;

// A showing refills the notes box and writes the zoom label again; a move of the shown image (a
// drop) refills the notes box, what was typed there giving way, and leaves the label alone.
TEST_F(SelectionFollowersTest, TheNotesBoxFollowsShowingsAndMovesTheZoomLabelShowingsOnly) {
    Start();
    AddImage("A", "first|");
    AddImage("B", "second|third|");
    ClickThumbnail(1);
    QPlainTextEdit* memo = form().Notes->Memo1;
    QLabel* label = form().Preview->ZoomLabel;
    EXPECT_EQ(memo->toPlainText(), "second\nthird\n");
    EXPECT_EQ(form().SelectedImage.Index(), 1);

    memo->setPlainText(QStringLiteral("typed"));
    label->clear();
    form().SelectedImage.Move(1);
    EXPECT_EQ(memo->toPlainText(), "second\nthird\n");
    EXPECT_TRUE(label->text().isEmpty());

    form().Images->Select(0);
    form().SelectedImage.Show(0);
    EXPECT_EQ(memo->toPlainText(), "first\n");
    EXPECT_EQ(label->text().toStdString(), ZoomLabelText(form().Preview->ImageView1->Zoom()));
}

}  // namespace
}  // namespace kn::test
