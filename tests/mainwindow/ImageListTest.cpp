/*
 * Tests the image list commands against the store and the window: Remove, Clear All, Copy and the
 * rename bar. It also checks that everything showing the selected image empties itself when the
 * notebook does. Each test fills the strip with AddImage, selects with ClickThumbnail, and runs
 * commands through buttons or parts().Run. It then checks the store's names and notes, both
 * thumbnail views, the status panels, the preview, the notes box and the info grids. Notes are
 * written with '|' for line breaks, which the notes box shows as newlines.
 */
#include <QClipboard>
#include <functional>

#include "tests/mainwindow/StoreFixture.h"

namespace kn::test {
namespace {

class ImageListTest : public StoreFixture {
protected:
    // A status panel's text is its caption.
    QString Status(TPanel* panel) { return panel->Caption(); }
};

TEST_F(ImageListTest, RemoveImageSelectsTheNextAndNumbersTheFramesAgain) {
    Start();
    // Removing index 1 of A, B, C selects C, now at index 1. Removing the last selects B at index
    // 1, removing the first selects B at index 0, and removing the only image leaves no selection,
    // shown as -1.
    struct Case {
        const char* what;
        int count;
        int removed;
        std::vector<QString> names;
        std::vector<std::string> notes;
        int selected;
        const char* fileName;
    } const cases[] = {
        {"middle", 3, 1, {"A", "C"}, {"a|", "c|"}, 1, "C"},
        {"last", 3, 2, {"A", "B"}, {"a|", "b|"}, 1, "B"},
        {"first", 3, 0, {"B", "C"}, {"b|", "c|"}, 0, "B"},
        {"only", 1, 0, {}, {}, -1, ""},
    };
    const char* const names[] = {"A", "B", "C"};
    const char* const notes[] = {"a|", "b|", "c|"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store is cleared before each case, so each case builds its own strip of `count`
        // images from the A, B, C tables.
        store().Clear();
        for (int i = 0; i < c.count; ++i)
            AddImage(names[i], notes[i]);
        ClickThumbnail(c.removed);
        // These are set after the selection, so the checks show that Remove empties the notebook
        // name panel but keeps the annotation.
        parts().Status.pn_NameNotebook()->SetCaption("album.kvb");
        parts().Notes.ed_Annotation()->setText("Summer");
        QTest::mouseClick(parts().Frame.bt_Remove(), Qt::LeftButton);

        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(form().Notebook.Notes(), c.notes);
        EXPECT_TRUE(store().InStep());
        EXPECT_EQ(parts().Strip.ThumbView1()->SelectedImage(), c.selected);
        EXPECT_EQ(parts().Strip.ThumbView2()->SelectedImage(), c.selected);
        EXPECT_EQ(Status(parts().Status.pn_NumImage()), QString("Images: %1").arg(c.count - 1));
        EXPECT_EQ(Status(parts().Status.pn_NameNotebook()), "");
        EXPECT_EQ(Status(parts().Status.pn_FileName()), c.fileName);
        EXPECT_EQ(parts().Notes.ed_Annotation()->text(), "Summer");
        std::vector<QString> frames;
        // The frames are numbered again from 1, so after one of three is removed the strip reads
        // Frame 1, Frame 2.
        for (int i = 0; i < c.count - 1; ++i)
            frames.push_back(QString("Frame %1").arg(i + 1));
        EXPECT_EQ(Frames(), frames);
        if (c.selected >= 0) {
            EXPECT_EQ(form().SelectedImage.Index(), c.selected);
            // The notes box shows the selected image's stored note with each '|' turned into a
            // newline, and the preview's Make equals the selected image's name.
            EXPECT_EQ(parts().Notes.Memo1()->toPlainText(),
                      QString(c.notes[c.selected].c_str()).replace('|', '\n'));
            EXPECT_EQ(parts().Preview.ImageView1()->IOParams().Make, c.fileName);
        } else {
            // Nothing shows the removed image any more.
            EXPECT_TRUE(parts().Preview.ImageView1()->IsEmpty());
            EXPECT_TRUE(parts().Info.ThumbImage()->IsEmpty());
            EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), "");
            EXPECT_EQ(Status(parts().Status.pn_ImageSize()), "");
            EXPECT_EQ(parts().Info.StringGrid1()->Cells(1, 2), "");
            EXPECT_EQ(parts().Info.StringGrid1()->Cells(0, 2), "");
            EXPECT_EQ(parts().Info.StringGrid2()->Cells(0, 3), "Keywords");
            EXPECT_FALSE(parts().Strip.bt_Down()->isVisible());
            EXPECT_FALSE(parts().Strip.bt_App()->isVisible());
        }
    }
    // On an empty strip Remove does nothing.
    parts().Status.pn_NameNotebook()->SetCaption("kept.kvb");
    // The caption was set once the strip was already empty, so finding it unchanged shows that
    // Remove did nothing.
    QTest::mouseClick(parts().Frame.bt_Remove(), Qt::LeftButton);
    EXPECT_EQ(Status(parts().Status.pn_NameNotebook()), "kept.kvb");
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(ImageListTest, ClearAllLeavesTheStateOfAnEmptyNotebook) {
    Start();
    // On an empty notebook the annotation and notebook name stay.
    parts().Notes.ed_Annotation()->setText("Summer");
    // Clear All on an already empty notebook must leave both the annotation and the notebook name
    // as they are.
    parts().Status.pn_NameNotebook()->SetCaption("album.kvb");
    parts().Run(Command::ClearAll);
    EXPECT_EQ(parts().Notes.ed_Annotation()->text(), "Summer");
    EXPECT_EQ(Status(parts().Status.pn_NameNotebook()), "album.kvb");

    for (const char* name : {"A", "B", "C"})
        AddImage(name, "note|");
    ClickThumbnail(2);
    // Choosing a grid cell starts an edit, asserted just below, so the checks afterwards show that
    // Clear All ends it.
    parts().Info.StringGrid1()->setCurrentCell(0, 1);
    ASSERT_TRUE(parts().Info.StringGrid1()->CellEditing());
    // A strip scroll position set before the clear. It must still read 7 afterwards, just as the
    // selected index must still read 2.
    parts().Held.SetStripViewY(7);
    parts().Run(Command::ClearAll);

    EXPECT_EQ(store().Count(), 0);
    EXPECT_EQ(parts().Strip.ThumbView2()->ImageCount(), 0);
    EXPECT_TRUE(form().Notebook.Notes().empty());
    EXPECT_EQ(parts().Notes.ed_Annotation()->text(), "");
    for (TPanel* panel : {parts().Status.pn_NameNotebook(), parts().Status.pn_NumImage(),
                          parts().Status.pn_FileName(), parts().Status.pn_ImageSize()})
        EXPECT_EQ(Status(panel), "") << panel->objectName().toStdString();
    EXPECT_TRUE(parts().Preview.ImageView1()->IsEmpty());
    EXPECT_TRUE(parts().Info.ThumbImage()->IsEmpty());
    EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), "");
    for (TStringGrid* grid : {parts().Info.StringGrid1(), parts().Info.StringGrid3()}) {
        // Each grid keeps its header, while every name and value cell below it is emptied.
        EXPECT_EQ(grid->Cells(0, 0), "Property name");
        for (int row = 1; row < grid->RowCount(); ++row) {
            EXPECT_EQ(grid->Cells(0, row), "");
            EXPECT_EQ(grid->Cells(1, row), "");
        }
        EXPECT_FALSE(grid->CellEditing());
    }
    // StringGrid2 keeps its property names in column 0, from "Object name" in row 1 to "Image
    // Type" in row 31, while its values in column 1 are emptied.
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(0, 1), "Object name");
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(0, 31), "Image Type");
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(1, 3), "");
    EXPECT_FALSE(parts().Strip.bt_Down()->isVisible());
    EXPECT_FALSE(parts().Strip.bt_App()->isVisible());
    EXPECT_EQ(parts().Held.StripViewY(), 7) << "the scroll bookkeeping stays";
    EXPECT_EQ(form().SelectedImage.Index(), 2);
}

// What shows the selected image follows the notebook itself, whoever empties it: no command
// needs to clear the preview, the info panel, the notes box or the status panels by hand.
TEST_F(ImageListTest, WhatShowsTheSelectionEmptiesItselfWithTheNotebook) {
    Start();
    struct Case {
        const char* what;
        int images;
        // Each case empties the notebook in a different way: clearing the notebook itself, or
        // removing its only image from the store.
        std::function<void(TMainForm&)> empty;
    } const cases[] = {
        {"the notebook cleared", 2, [](TMainForm& f) { f.Notebook.Clear(); }},
        {"its last image removed", 1, [](TMainForm& f) { f.Images->Remove(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.images; ++i)
            AddImage(i == 0 ? "A" : "B", "note|");
        ClickThumbnail(0);
        ASSERT_FALSE(parts().Preview.ImageView1()->IsEmpty());
        ASSERT_EQ(Status(parts().Status.pn_FileName()), "A");
        ASSERT_NE(parts().Info.StringGrid1()->Cells(1, 2), "");

        // Called directly on the form's members rather than through a command, so any emptying of
        // the views below must follow from the notebook alone.
        c.empty(form());
        EXPECT_EQ(form().Notebook.Count(), 0);
        EXPECT_TRUE(parts().Preview.ImageView1()->IsEmpty());
        EXPECT_EQ(parts().Preview.ImageView1()->IOParams().Make, "");
        EXPECT_TRUE(parts().Info.ThumbImage()->IsEmpty());
        EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), "");
        EXPECT_EQ(Status(parts().Status.pn_FileName()), "");
        EXPECT_EQ(Status(parts().Status.pn_ImageSize()), "");
        EXPECT_EQ(parts().Info.StringGrid1()->Cells(1, 2), "");
        EXPECT_EQ(parts().Info.StringGrid2()->Cells(0, 3), "Keywords");
    }
    // Removing an image that leaves others shows nothing emptied: the command shows the next.
    AddImage("A", "a|");
    // With B selected, A is then removed straight from the store, and the preview and the notes
    // box must still show B.
    AddImage("B", "b|");
    ClickThumbnail(1);
    store().Remove(0);
    EXPECT_FALSE(parts().Preview.ImageView1()->IsEmpty());
    EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), "b\n");
}

TEST_F(ImageListTest, CopyPlacesTheUnrotatedFullImage) {
    Start();
    AddImage("A");
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    TImageParams params;
    // Appends a 30 x 20 PNG with a red top-left pixel, together with its decoder, its full size, a
    // 12 x 8 thumbnail and the name B.
    store().AppendEncoded(
        PngBytes(picture), [](const QByteArray& bytes) { return QImage::fromData(bytes, "PNG"); },
        picture.size(), picture.scaled(12, 8), params, "B");
    ClickThumbnail(1);
    // Rotating left turns the preview to 20 x 30, yet the copy must be the 30 x 20 original with
    // red still at 0, 0.
    parts().Run(Command::RotateLeft);
    ASSERT_EQ(parts().Preview.ImageView1()->Image().size(), QSize(20, 30));

    QGuiApplication::clipboard()->clear();
    parts().Run(Command::Copy);
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(30, 20));
    EXPECT_EQ(copied.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(copied.pixelColor(29, 19), QColor(Qt::white));

    // Without images the clipboard keeps what it held.
    parts().Run(Command::ClearAll);
    QGuiApplication::clipboard()->setText("kept");
    parts().Run(Command::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(ImageListTest, TheRenameBarShowsAndRenamesTheSelectedImage) {
    Start();
    for (const char* name : {"A", "B", "C"})
        AddImage(name);
    QLineEdit* box = parts().Rename.ed_RenameImage();
    ClickThumbnail(0);
    EXPECT_FALSE(parts().Rename.pn_Rename()->isVisible());
    parts().Status.pn_NameNotebook()->SetCaption("album.kvb");
    parts().Run(Command::Rename);
    EXPECT_TRUE(parts().Rename.pn_Rename()->isVisible());
    EXPECT_EQ(box->text(), "A") << "the bar opens with the selected image's name";
    EXPECT_EQ(box->maxLength(), 25);
    EXPECT_EQ(parts().Rename.pn_Rename()->height(), 23);

    box->clear();
    QTest::keyClicks(box, "Iguana");
    QTest::mouseClick(parts().Rename.bt_AcceptRename(), Qt::LeftButton);
    // Another image selected: the bar shows its name, so Accept leaves it as it is.
    ClickThumbnail(2);
    EXPECT_EQ(box->text(), "C");
    // Accepting with C's name unchanged leaves C as it was, while image 0 keeps its new name,
    // Iguana.
    QTest::mouseClick(parts().Rename.bt_AcceptRename(), Qt::LeftButton);
    EXPECT_EQ(Names(), (std::vector<QString>{"Iguana", "B", "C"}));
    ClickThumbnail(0);
    EXPECT_EQ(box->text(), "Iguana");

    // Enter in the box accepts as the button does.
    ClickThumbnail(2);
    box->clear();
    QTest::keyClicks(box, "Harbour");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Names(), (std::vector<QString>{"Iguana", "B", "Harbour"}));
    EXPECT_EQ(Status(parts().Status.pn_FileName()), "Harbour");
    // Renaming changes only the name: the Make of image 2's record still reads C.
    EXPECT_EQ(parts().Strip.ThumbView2()->Params(2).Make, "C") << "the records are not touched";

    // The refresh of the same image (as after a metadata edit) leaves what is being typed.
    box->clear();
    QTest::keyClicks(box, "draft");
    // Selecting the image already shown refreshes it without resetting the box, so the draft
    // stays.
    form().SelectImage(2);
    EXPECT_EQ(box->text(), "draft");

    // Any text of at most 25 characters, the empty one included.
    box->clear();
    QTest::keyClicks(box, "a/b:c|" + QString(30, 'x'));
    // Six characters plus thirty x's make 36. The box keeps the first 25, the six plus 19 x's,
    // with slashes, colons and bars kept as typed.
    EXPECT_EQ(box->text(), "a/b:c|" + QString(19, 'x'));
    box->clear();
    // Accepting an empty box gives image 2 an empty name and empties the file name panel, while
    // the notebook name stays.
    QTest::mouseClick(parts().Rename.bt_AcceptRename(), Qt::LeftButton);
    EXPECT_EQ(store().Name(2), "");
    EXPECT_EQ(Status(parts().Status.pn_FileName()), "");
    EXPECT_EQ(Status(parts().Status.pn_NameNotebook()), "album.kvb");

    // A longer name (a file's) is shown whole: Accept does not cut it.
    const QString longName = QStringLiteral("IMG_20240506_101112_HDR_edited.jpg");
    // A name of more than 25 characters set in the store is shown whole, and Enter keeps it whole.
    // The 25-character limit applies again once a shorter name is shown.
    store().SetName(1, longName);
    ClickThumbnail(1);
    EXPECT_EQ(box->text(), longName);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(store().Name(1), longName);
    ClickThumbnail(0);
    EXPECT_EQ(box->maxLength(), 25);

    // A closed bar follows nothing; opened again, it shows the selected image's name.
    QTest::mouseClick(parts().Rename.bt_CloseRename(), Qt::LeftButton);
    EXPECT_FALSE(parts().Rename.pn_Rename()->isVisible());
    ClickThumbnail(1);
    EXPECT_EQ(box->text(), "Iguana");
    parts().Run(Command::Rename);
    EXPECT_EQ(box->text(), longName);

    // The bar follows the window's shown selection, whoever shows it; a second showing of the
    // same image leaves what is typed.
    store().Select(0);
    // Showing the selection through the form, with no thumbnail click, still updates the bar.
    form().SelectedImage.Show(0);
    EXPECT_EQ(box->text(), "Iguana");
    box->clear();
    QTest::keyClicks(box, "draft");
    form().SelectedImage.Show(0);
    EXPECT_EQ(box->text(), "draft");

    parts().Run(Command::ClearAll);
    parts().Run(Command::AcceptRename);  // an empty strip: nothing happens
    EXPECT_TRUE(errors.errors.empty());
}

}  // namespace
}  // namespace kn::test
