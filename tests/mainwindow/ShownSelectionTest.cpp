// The image the window shows as selected, and the controllers that follow it by themselves: the
// notes box and the zoom label.
#include <QBoxLayout>
#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/ImageStore.h"
#include "mainwindow/Selection.h"
#include "mainwindow/StripController.h"
#include "mainwindow/logic/ViewZoom.h"
#include "notebook/NotebookModel.h"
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

// The strip made without a window, from the selection and three callbacks: a click asks for the
// selection refresh, a drop asks the window to move the image and tells the selection where the
// shown image went, and the drag's end asks for the frames to be numbered again.
TEST(StripAloneTest, ADragAsksTheWindowAndTellsTheSelectionWhereTheShownImageWent) {
    // The window outlives the store and the strip, which show in its widgets.
    QWidget window;
    TSelection selection;
    std::vector<std::string> log;
    ShownRecorder recorder("shown ", log);
    selection.AddObserver(&recorder);
    TNotebookModel notebook;
    std::unique_ptr<TImageStore> images;
    TStripController strip(selection,
                           TStripWindow{[&](int index) {
                                            log.push_back("refresh " + std::to_string(index));
                                            selection.Show(index);
                                        },
                                        [&](int from, int to) {
                                            log.push_back("move " + std::to_string(from));
                                            return images->Move(from, to);
                                        },
                                        [&] { log.push_back("number"); }});
    auto* column = new QVBoxLayout(&window);
    strip.Build(&window);
    strip.BuildTimers(&window);
    strip.SetUp();
    strip.Connect();
    column->addWidget(&strip.Panel());
    images = std::make_unique<TImageStore>(notebook, strip.View(), strip.FullView());
    for (const char* name : {"A", "B", "C", "D"})
        images->AppendPixels(Filled(40, 30, Qt::darkGreen), TImageParams(),
                             QString::fromLatin1(name));
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    TThumbView* view = &strip.View();
    auto centre = [&](int index) {
        const CellBox box = view->Geometry().ThumbBox(index, view->ViewY());
        return QPoint(box.x + box.width / 2, box.y + box.height / 2);
    };
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(0));
    QTest::mousePress(view, Qt::LeftButton, {}, centre(0));
    QTest::mouseMove(view, centre(0) + QPoint(1, 0));
    QTest::mouseMove(view, centre(2));
    QTest::mouseRelease(view, Qt::LeftButton, {}, centre(2));

    EXPECT_EQ(log,
              (std::vector<std::string>{"refresh 0", "shown 0", "move 0", "shown >2", "number"}));
    EXPECT_EQ(selection.Index(), 2);
    EXPECT_EQ(images->Name(2), "A");
    EXPECT_EQ(images->Selected(), 2);
    EXPECT_TRUE(view->MouseSelect());
    selection.RemoveObserver(&recorder);
}

using SelectionFollowersTest = StoreFixture;

// A showing refills the notes box and writes the zoom label again; a move of the shown image (a
// drop) leaves both alone, what was typed in the box staying there.
TEST_F(SelectionFollowersTest, TheNotesBoxAndTheZoomLabelFollowShowingsNotMoves) {
    Start();
    AddImage("A", "first|");
    AddImage("B", "second|third|");
    ClickThumbnail(1);
    QPlainTextEdit* memo = parts().Notes.Memo1();
    QLabel* label = parts().Preview.ZoomLabel();
    EXPECT_EQ(memo->toPlainText(), "second\nthird\n");
    EXPECT_EQ(form().SelectedImage.Index(), 1);

    memo->setPlainText(QStringLiteral("typed"));
    label->clear();
    form().SelectedImage.Move(1);
    EXPECT_EQ(memo->toPlainText(), "typed");
    EXPECT_TRUE(label->text().isEmpty());

    store().Select(0);
    form().SelectedImage.Show(0);
    EXPECT_EQ(memo->toPlainText(), "first\n");
    EXPECT_EQ(label->text().toStdString(), ZoomLabelText(parts().Preview.ImageView1()->Zoom()));
}

}  // namespace
}  // namespace kn::test
