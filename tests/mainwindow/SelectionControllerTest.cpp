// The selection controller built from its parts alone, as a window wires it: the refresh shows
// the selected image in what it was given and says when it is done; the info panel's pages hold
// the controls their builders make beside the grids they edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <memory>
#include <vector>

#include "mainwindow/ImageStore.h"
#include "mainwindow/Selection.h"
#include "mainwindow/SelectionController.h"
#include "mainwindow/StatusBar.h"
#include "notebook/NotebookModel.h"
#include "tests/support/QtImages.h"
#include "widgets/ImageView.h"
#include "widgets/StringGrid.h"
#include "widgets/ThumbView.h"

namespace kn::test {
namespace {

class IndexRecorder : public ISelectionObserver {
public:
    std::vector<int> shown;

private:
    void SelectionShown(int index) override { shown.push_back(index); }
};

// The controller with a store of its own, the pages' builders recording what they were given.
class SelectionControllerTest : public ::testing::Test {
protected:
    SelectionControllerTest() {
        selection.AddObserver(&observer);
        TInfoPages pages;
        pages.annotationBar = [](QWidget* parent) { return new QWidget(parent); };
        pages.exifCommands = [this](QWidget* parent, TStringGrid& grid, TImageView& thumbnail) {
            exifParent = parent;
            exifGrid = &grid;
            exifThumbnail = &thumbnail;
        };
        pages.iptcCommands = [this](QWidget* parent, TStringGrid& grid) {
            iptcParent = parent;
            iptcGrid = &grid;
        };
        pages.notesPage = [this](QWidget* page) { notesPage = page; };
        pages.notesCaption = QStringLiteral("Notes here");
        controller.Build(&window, pages);
        controller.Connect();
        controller.SetUp();
    }
    TStringGrid* Grid(const char* name) const {
        return window.findChild<TStringGrid*>(QString::fromLatin1(name));
    }

    QWidget window;
    TNotebookModel notebook;
    TThumbView strip{&window}, full{&window};
    TImageStore store{notebook, strip, full};
    TImageView preview{&window};
    TStatusBar status{&window};
    TSelection selection;
    IndexRecorder observer;
    // The refreshes the controller said it finished.
    int refreshes = 0;
    TSelectionController controller{store, preview, selection, status, [this] { ++refreshes; }};

    QWidget *exifParent = nullptr, *iptcParent = nullptr, *notesPage = nullptr;
    TStringGrid *exifGrid = nullptr, *iptcGrid = nullptr;
    TImageView* exifThumbnail = nullptr;
};

TEST_F(SelectionControllerTest, TheRefreshShowsTheSelectedImageInWhatItWasGivenAndSaysItIsDone) {
    TImageParams params;
    params.Make = "Canon";
    params.GPSLatitudeRef = "N";
    params.IptcInfo.AddText(2, 25, "harbour");
    store.AppendPixels(Filled(30, 20, Qt::red), TImageParams(), "first.jpg");
    store.AppendPixels(Filled(40, 10, Qt::blue), params, "second.jpg");

    // Nothing selected in the views yet: nothing is shown, and the refresh still ends.
    controller.ImageSelect(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(observer.shown.empty());
    EXPECT_EQ(status.pn_FileName->Caption(), "");

    store.Select(1);
    controller.ImageSelect(1);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(observer.shown, std::vector<int>{1});
    EXPECT_EQ(selection.Index(), 1);
    EXPECT_EQ(full.SelectedImage(), 1);
    EXPECT_EQ(status.pn_FileName->Caption(), "second.jpg");
    EXPECT_EQ(status.pn_ImageSize->Caption(), "40 x 10");
    EXPECT_EQ(preview.Image().pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(preview.IOParams().Make, "Canon");
    EXPECT_EQ(Grid("StringGrid1")->Cells(1, 2), "Canon");
    EXPECT_EQ(Grid("StringGrid2")->Cells(1, 3), "harbour");
    EXPECT_EQ(Grid("StringGrid3")->Cells(1, 2), "N");

    // An index past the end shows nothing new.
    controller.ImageSelect(2);
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(observer.shown, std::vector<int>{1});

    // With every image gone, the grids and the status are emptied without a refresh.
    store.Clear();
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(Grid("StringGrid1")->Cells(1, 2), "");
    EXPECT_EQ(Grid("StringGrid3")->Cells(1, 2), "");
    EXPECT_EQ(Grid("StringGrid2")->Cells(1, 3), "");
    EXPECT_EQ(Grid("StringGrid2")->Cells(0, 3), "Keywords");
    EXPECT_EQ(status.pn_FileName->Caption(), "");
    EXPECT_EQ(status.pn_ImageSize->Caption(), "");
}

TEST_F(SelectionControllerTest, EachPageHoldsTheControlsItsBuilderMadeBesideTheGridTheyEdit) {
    ASSERT_NE(controller.Panel(), nullptr);
    EXPECT_EQ(controller.Panel()->objectName(), "PanelFill9");
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(3), "Notes here");
    EXPECT_EQ(notesPage, pages->widget(3));

    EXPECT_EQ(exifGrid, Grid("StringGrid1"));
    EXPECT_EQ(exifThumbnail, window.findChild<TImageView*>(QStringLiteral("ThumbImage")));
    EXPECT_EQ(iptcGrid, Grid("StringGrid2"));
    // Each builder's controls go on the page of the grid they edit, below it.
    ASSERT_NE(exifParent, nullptr);
    ASSERT_NE(iptcParent, nullptr);
    EXPECT_TRUE(pages->widget(0)->isAncestorOf(exifParent));
    EXPECT_TRUE(pages->widget(1)->isAncestorOf(iptcParent));
    EXPECT_EQ(exifThumbnail->parentWidget(), exifParent);
}

}  // namespace
}  // namespace kn::test
