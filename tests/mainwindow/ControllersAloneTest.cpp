// Controllers made without a window, from what they are given: the image store, the shown
// selection and the window's callbacks. They follow the selection by themselves.
#include <QBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mainwindow/ImageStore.h"
#include "mainwindow/NotesController.h"
#include "mainwindow/PreviewController.h"
#include "mainwindow/Selection.h"
#include "mainwindow/logic/ViewZoom.h"
#include "notebook/NotebookModel.h"
#include "tests/support/QtImages.h"
#include "widgets/ThumbView.h"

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

// The notebook with two images and what shows it, without a window.
struct NotebookAlone {
    QWidget window;
    TThumbView* strip = new TThumbView(&window, QStringLiteral("strip"));
    TThumbView* full = new TThumbView(&window, QStringLiteral("full"));
    TNotebookModel notebook;
    TImageStore images{notebook, *strip, *full};
    TSelection selection;

    NotebookAlone() {
        for (const char* name : {"A", "B"})
            images.AppendPixels(Filled(30, 20, Qt::red), TImageParams(), QString::fromLatin1(name));
        notebook.SetNote(0, "first|");
        notebook.SetNote(1, "second|third|");
    }
    // Selects image `index` in the views and shows it, as the window's selection refresh does.
    void Choose(int index) {
        images.Select(index);
        selection.Show(index);
    }
};

TEST(ControllersAloneTest, TheNotesBoxFollowsTheShownImageAndWritesItsNote) {
    NotebookAlone alone;
    TNotesController notes(alone.images, alone.selection);
    QWidget* bar = notes.BuildAnnotationBar(&alone.window);
    QWidget page(&alone.window);
    notes.BuildNotesPage(&page);
    notes.Connect();
    auto* column = new QVBoxLayout(&alone.window);
    column->addWidget(bar);
    column->addWidget(&page, 1);
    alone.window.resize(400, 300);
    alone.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone.window));

    alone.Choose(1);
    EXPECT_EQ(notes.Memo1->toPlainText(), "second\nthird\n");
    alone.Choose(0);
    EXPECT_EQ(notes.Memo1->toPlainText(), "first\n");
    // Typing that was not saved gives way to the note when the shown image moves.
    notes.Memo1->setPlainText(QStringLiteral("typed"));
    alone.selection.Move(0);
    EXPECT_EQ(notes.Memo1->toPlainText(), "first\n");

    // Save Changes writes the box into the note of the image selected in the strip.
    notes.Memo1->setPlainText(QStringLiteral("changed"));
    notes.SaveNote();
    EXPECT_EQ(alone.notebook.Note(0), "changed|");
    EXPECT_EQ(alone.notebook.Note(1), "second|third|");
    // Clear Notes empties the box and the note.
    alone.Choose(1);
    notes.ClearNote();
    EXPECT_TRUE(notes.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(alone.notebook.Note(1), "");
    EXPECT_EQ(alone.notebook.Note(0), "changed|");

    // The annotation goes both ways between the box and the notebook.
    alone.notebook.SetAnnotation("trip");
    EXPECT_EQ(notes.ed_Annotation->text(), "trip");
    notes.ed_Annotation->setText(QStringLiteral("holiday"));
    EXPECT_EQ(alone.notebook.Annotation(), "holiday");
}

TEST(ControllersAloneTest, ThePreviewAsksTheWindowOnlyThroughItsCallbacks) {
    QWidget column;
    auto* strip = new QWidget(&column);
    TNotebookModel notebook;
    TSelection selection;
    std::vector<std::string> calls;
    TPreviewController preview(
        *strip, notebook, selection,
        TPreviewWindow{[&] { calls.push_back("close menus"); },
                       [&] { calls.push_back("update actions"); },
                       [&](const QString& caption, int glyph) {
                           calls.push_back(caption.toStdString() + " " + std::to_string(glyph));
                       }});
    preview.Build(&column);
    preview.Connect();

    preview.ToggleView();
    EXPECT_FALSE(preview.ImageView1->isHidden());
    EXPECT_EQ(strip->maximumHeight(), 140);
    preview.ToggleView();
    EXPECT_TRUE(preview.ImageView1->isHidden());
    EXPECT_EQ(strip->maximumHeight(), QWIDGETSIZE_MAX);
    // Fit offers the zoom steps or takes them away: the window enables them again.
    preview.bt_FitImage->setChecked(false);
    preview.FitClick();
    EXPECT_FALSE(preview.ImageView1->AutoFit());
    EXPECT_EQ(calls, (std::vector<std::string>{"close menus", "View Thumbnails 1", "close menus",
                                               "View Selected 2", "update actions"}));

    // A shown selection writes the zoom label again; the shown image moving in the strip leaves
    // the preview as it is.
    preview.ZoomLabel->clear();
    selection.Move(1);
    EXPECT_TRUE(preview.ZoomLabel->text().isEmpty());
    selection.Show(0);
    EXPECT_EQ(preview.ZoomLabel->text().toStdString(), ZoomLabelText(preview.ImageView1->Zoom()));
}

// The preview and the notes box show nothing once the notebook has no image left, whether its
// images were removed one by one or cleared at once; while an image is left they keep showing.
TEST(ControllersAloneTest, ThePreviewAndTheNotesBoxEmptyThemselvesWithTheNotebook) {
    NotebookAlone alone;
    QWidget* strip = new QWidget(&alone.window);
    TPreviewController preview(*strip, alone.notebook, alone.selection,
                               TPreviewWindow{[] {}, [] {}, [](const QString&, int) {}});
    preview.Build(&alone.window);
    TNotesController notes(alone.images, alone.selection);
    notes.BuildAnnotationBar(&alone.window);
    QWidget page(&alone.window);
    notes.BuildNotesPage(&page);
    auto show = [&](int index) {
        alone.Choose(index);
        preview.ImageView1->SetImage(alone.images.FullImage(index));
        preview.ImageView1->IOParams().Make = "shown";
    };
    auto showsSomething = [&] {
        return std::vector<bool>{!preview.ImageView1->IsEmpty(),
                                 !preview.ImageView1->IOParams().Make.empty(),
                                 !notes.Memo1->toPlainText().isEmpty()};
    };
    const std::vector<bool> everything{true, true, true}, nothing{false, false, false};

    show(1);
    ASSERT_TRUE(alone.images.Remove(0));
    EXPECT_EQ(showsSomething(), everything);
    ASSERT_TRUE(alone.images.Remove(0));
    EXPECT_EQ(showsSomething(), nothing);

    alone.images.AppendPixels(Filled(30, 20, Qt::blue), TImageParams(), QStringLiteral("C"));
    alone.notebook.SetNote(0, "kept|");
    show(0);
    EXPECT_EQ(showsSomething(), everything);
    alone.images.Clear();
    EXPECT_EQ(showsSomething(), nothing);
}

}  // namespace
}  // namespace kn::test
