/*
 * Tests for how the image store keeps encoded images, strip views and the notebook together. The
 * fixture's `AddEncoded` appends PNG bytes with a decoder that bumps a caller's counter, so a test
 * can see exactly when pixels are decoded. The tests go through the store, the views the fixture
 * exposes and its collected `errors`, after `Start()` has built the form. They cover these cases:
 * lazy decoding, the order kept by moves and removals, input the store refuses, and damaged bytes.
 * The last test runs a real JPEG through the codec layer's decode function.
 */
#include "codec/ImageCodec.h"
#include "codec/QtBitmap.h"
#include "platform/base/Error.h"
#include "tests/mainwindow/StoreFixture.h"
#include "widgets/CodecDecode.h"

namespace kn::test {
namespace {

class ImageStoreTest : public StoreFixture {
protected:
    // Appends a PNG through a decoder that counts its calls.
    int AddEncoded(const QString& name, QColor colour, int* decodes) {
        // The picture is 64x48 and its thumbnail 16x12, the sizes the first test checks against,
        // since neither comes from decoding.
        const QImage picture = Filled(64, 48, colour);
        TImageParams params;
        params.Model = name.toStdString();
        return store().AppendEncoded(
            PngBytes(picture),
            [decodes](const QByteArray& bytes) {
                // Each decode raises the counter, so a test can tell whether reading a size, a
                // thumbnail or the pixels needed one.
                ++*decodes;
                return QImage::fromData(bytes, "PNG");
            },
            picture.size(), picture.scaled(16, 12), params, name);
    }
};

TEST_F(ImageStoreTest, EncodedImagesAreDecodedOnlyWhenTheirPixelsAreAskedFor) {
    Start();
    int decodes = 0;
    TImageStore& store = *form().Images;
    AddEncoded("red", Qt::red, &decodes);
    AddEncoded("blue", Qt::blue, &decodes);
    AddImage("pixels");
    // Three appends with no decode yet: count, size, thumbnail, frame labels, names and empty
    // notes all come from what was passed at append.
    EXPECT_EQ(decodes, 0);
    EXPECT_EQ(store.Count(), 3);
    EXPECT_TRUE(store.InStep());
    EXPECT_EQ(store.ImageSize(0), QSize(64, 48));
    EXPECT_EQ(parts().Strip.ThumbView1()->Thumbnail(1).size(), QSize(16, 12));
    EXPECT_EQ(Frames(), (std::vector<QString>{"Frame 1", "Frame 2", "Frame 3"}));
    EXPECT_EQ(Names(), (std::vector<QString>{"red", "blue", "pixels"}));
    EXPECT_EQ(form().Notebook.Notes(), (std::vector<std::string>{"", "", ""}));

    // The first pixel read of image 1 decodes it once, and the second read is served without a
    // further decode.
    EXPECT_EQ(store.FullImage(1).pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(store.FullImage(1).size(), QSize(64, 48));
    EXPECT_EQ(decodes, 1) << "kept once decoded";
    // Selecting an image shows its full pixels.
    ClickThumbnail(0);
    // Clicking thumbnail 0 shows red pixels that had not been decoded yet, so the count goes from
    // 1 to 2.
    EXPECT_EQ(decodes, 2);
    EXPECT_EQ(parts().Preview.ImageView1()->Image().pixelColor(1, 1), QColor(Qt::red));
}

TEST_F(ImageStoreTest, BothViewsAndTheNotesStayInStep) {
    Start();
    TImageStore& store = *form().Images;
    for (const char* name : {"A", "B", "C", "D"})
        AddImage(name, std::string(name) + "|");
    // Checks that store, both thumb views and notebook agree index by index, each note being the
    // name followed by "|".
    auto expectOrder = [&](std::vector<QString> names) {
        EXPECT_TRUE(store.InStep());
        EXPECT_EQ(Names(), names);
        for (int i = 0; i < store.Count(); ++i) {
            const std::string name = names[i].toStdString();
            EXPECT_EQ(parts().Strip.ThumbView2()->Params(i).Make, name);
            EXPECT_EQ(parts().Strip.ThumbView1()->Params(i).Make, name);
            EXPECT_EQ(form().Notebook.Note(i), name + "|");
        }
    };
    // Moving A from 0 to 2 gives B, C, A, D; the call returns the new index and the selection
    // follows the moved image.
    EXPECT_EQ(store.Move(0, 2), 2);
    expectOrder({"B", "C", "A", "D"});
    EXPECT_EQ(store.Selected(), 2);
    EXPECT_EQ(parts().Strip.ThumbView2()->SelectedImage(), 2);
    // With B, C, A, D, moving index 1 (C) to 99 puts it at the end, index 3.
    EXPECT_EQ(store.Move(1, 99), 3) << "past the end goes to the end";
    expectOrder({"B", "A", "D", "C"});
    // A source index outside the store returns -1 and changes nothing.
    EXPECT_EQ(store.Move(7, 0), -1);
    expectOrder({"B", "A", "D", "C"});
    // Removing index 3 (C) leaves three images; a second removal at 3 is now out of range and
    // returns false.
    EXPECT_TRUE(store.Remove(3));
    expectOrder({"B", "A", "D"});
    EXPECT_EQ(store.Selected(), 2) << "the new last image";
    EXPECT_FALSE(store.Remove(3));
    EXPECT_EQ(Frames(), (std::vector<QString>{"Frame 1", "Frame 2", "Frame 3"}));

    // Both views show the notebook's one record of each image.
    for (int i = 0; i < store.Count(); ++i) {
        // Address equality shows each view reads the notebook's record itself rather than a copy.
        EXPECT_EQ(&parts().Strip.ThumbView1()->Params(i), &form().Notebook.Params(i));
        EXPECT_EQ(&parts().Strip.ThumbView2()->Params(i), &form().Notebook.Params(i));
    }
    // Records written through the store are what both views show.
    TImageParams changed;
    changed.Make = "changed";
    changed.IptcInfo.AddText(2, 25, "key");
    // After writing the record through the store, both views show the new Make and find the added
    // text item at index 0.
    store.SetParams(1, changed);
    EXPECT_EQ(parts().Strip.ThumbView1()->Params(1).Make, "changed");
    EXPECT_EQ(parts().Strip.ThumbView2()->Params(1).Make, "changed");
    EXPECT_EQ(parts().Strip.ThumbView2()->Params(1).IptcInfo.FindItem(2, 25), 0);
    EXPECT_EQ(parts().Strip.ThumbView1()->Params(1).IptcInfo.FindItem(2, 25), 0);

    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_TRUE(store.InStep());
}

TEST_F(ImageStoreTest, RefusedAndUndecodableImagesLeaveTheStoreSound) {
    Start();
    TImageStore& store = *form().Images;
    TImageParams params;
    // Each of these is refused: a null decoder, an empty thumbnail, and empty pixels. None of them
    // leaves an entry behind.
    EXPECT_THROW(store.AppendEncoded(QByteArray("x"), nullptr, QSize(4, 4), Filled(4, 4, Qt::red),
                                     params, "no decoder"),
                 Error);
    EXPECT_THROW(store.AppendEncoded(
                     QByteArray("x"), [](const QByteArray&) { return QImage(); }, QSize(4, 4),
                     QImage(), params, "no thumbnail"),
                 Error);
    EXPECT_THROW(store.AppendPixels(QImage(), params, "no pixels"), Error);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_TRUE(store.InStep());

    // Bytes that no longer decode: selecting the image reports the error and nothing breaks.
    store.AppendEncoded(
        QByteArray("damaged"), [](const QByteArray&) { return QImage(); }, QSize(4, 4),
        Filled(4, 4, Qt::red), params, "damaged");
    // The decoder returns a null image, so reading the pixels throws; the store still holds the
    // entry.
    EXPECT_THROW(store.FullImage(0), Error);
    // Selecting the image and then Copy each add one reported error instead of throwing out of the
    // UI.
    ClickThumbnail(0);
    EXPECT_EQ(errors.errors.size(), 1u);
    QTest::mouseClick(parts().Frame.bt_Copy(), Qt::LeftButton);
    EXPECT_EQ(errors.errors.size(), 2u);
    // Remove still works on the undecodable image and leaves the store empty and in step.
    QTest::mouseClick(parts().Frame.bt_Remove(), Qt::LeftButton);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_TRUE(store.InStep());
}

TEST_F(ImageStoreTest, AJpegFileIsDecodedByTheCodecLayerWhenShown) {
    Start();
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    TImageParams record;
    // Make is set only after encoding, so "camera" exists only in the stored record; the check
    // below shows the preview uses that record.
    const std::vector<uint8_t> jpeg =
        EncodeImage(BitmapFromQImage(picture), TImageFormat::Jpeg, record, "red.jpg");
    record.Make = "camera";
    const QByteArray bytes(reinterpret_cast<const char*>(jpeg.data()),
                           static_cast<qsizetype>(jpeg.size()));
    store().AppendEncoded(bytes, CodecDecodeFunction(TImageFormat::Jpeg, "red.jpg"), picture.size(),
                          picture.scaled(16, 8), record, "red.jpg");
    ClickThumbnail(0);
    const QImage shown = parts().Preview.ImageView1()->Image();
    ASSERT_EQ(shown.size(), QSize(64, 32));
    const QColor middle = shown.pixelColor(32, 16);
    // A tolerance of 6 allows for lossy JPEG changing the fill colour.
    EXPECT_NEAR(middle.red(), 200, 6);
    EXPECT_NEAR(middle.green(), 40, 6);
    EXPECT_EQ(parts().Preview.ImageView1()->IOParams().Make, "camera")
        << "the stored record, not the file's";

    store().AppendEncoded(QByteArray("not a jpeg"),
                          CodecDecodeFunction(TImageFormat::Jpeg, "broken.jpg"), QSize(8, 8),
                          picture.scaled(8, 8), record, "broken.jpg");
    // The codec decode function throws an Error whose message names the file it was given.
    try {
        store().FullImage(1);
        ADD_FAILURE() << "damaged bytes decoded";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("broken.jpg"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace kn::test
