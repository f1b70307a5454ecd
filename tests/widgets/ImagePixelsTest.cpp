#include "widgets/ImagePixels.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "platform/base/Error.h"
#include "tests/support/QtImages.h"
#include "widgets/CodecDecode.h"
#include "widgets/ThumbReduce.h"

namespace kn {
namespace {

using test::Filled;
using test::PngBytes;

// A PNG kept as bytes and decoded by the codec layer, as images added from files are.
void AddPng(TImagePixels& pixels, TImagePixels::Key key, const QImage& picture) {
    const QByteArray bytes = PngBytes(picture);
    pixels.AddEncoded(
        key, ReduceToThumbnail(picture, 120, 120), picture.size(), [bytes] { return bytes; },
        CodecDecodeFunction(TImageFormat::Png, "image"));
}

TEST(ImagePixelsTest, KeepsThumbnailsAndDecodesFullImagesOnDemand) {
    TImagePixels pixels;
    AddPng(pixels, 7, Filled(600, 300, QColor(10, 200, 30)));
    pixels.AddPixels(9, Filled(50, 20, Qt::blue), Filled(12, 5, Qt::blue));

    EXPECT_EQ(pixels.Count(), 2);
    EXPECT_EQ(pixels.Thumbnail(7).size(), QSize(120, 60));
    EXPECT_EQ(pixels.Size(7), QSize(600, 300));
    EXPECT_EQ(pixels.DecodedBytes(), 0) << "nothing is decoded before it is asked for";
    EXPECT_EQ(pixels.Full(7).size(), QSize(600, 300));
    EXPECT_EQ(pixels.Full(7).pixelColor(300, 150), QColor(10, 200, 30));
    EXPECT_EQ(pixels.Full(9).size(), QSize(50, 20));
    EXPECT_EQ(pixels.Thumbnail(9).size(), QSize(12, 5));

    EXPECT_THROW(pixels.Full(8), Error);
    EXPECT_THROW(pixels.Thumbnail(8), Error);
    pixels.AddEncoded(
        8, Filled(4, 4, Qt::red), QSize(4, 4), [] { return QByteArray("x"); },
        CodecDecodeFunction(TImageFormat::Png, "broken.png"));
    EXPECT_THROW(pixels.Full(8), Error) << "bytes that do not decode";
    pixels.Remove(7);
    EXPECT_FALSE(pixels.Contains(7));
    EXPECT_EQ(pixels.Count(), 2);
}

TEST(ImagePixelsTest, DecodedFullImagesStayWithinTheBudget) {
    TImagePixels pixels;
    for (int i = 0; i < 3; ++i)
        AddPng(pixels, static_cast<TImagePixels::Key>(i), Filled(100, 100, QColor(i * 100, 0, 0)));
    EXPECT_EQ(pixels.DecodedBytes(), 0) << "nothing is decoded before it is asked for";
    // The codec layer gives opaque pictures as 24-bit RGB.
    const qint64 one = QImage(100, 100, QImage::Format_RGB888).sizeInBytes();
    pixels.SetDecodeBudget(2 * one);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pixels.Full(static_cast<TImagePixels::Key>(i)).pixelColor(50, 50),
                  QColor(i * 100, 0, 0));
    EXPECT_EQ(pixels.DecodedBytes(), 2 * one);
    // The dropped image is decoded again, and a removed image leaves the budget.
    EXPECT_EQ(pixels.Full(0).pixelColor(50, 50), QColor(0, 0, 0));
    pixels.Remove(0);
    EXPECT_EQ(pixels.DecodedBytes(), one);
    pixels.SetDecodeBudget(1);
    EXPECT_EQ(pixels.Full(1).pixelColor(50, 50), QColor(100, 0, 0));
    EXPECT_EQ(pixels.DecodedBytes(), one) << "the image asked for is always kept";
    pixels.Clear();
    EXPECT_EQ(pixels.DecodedBytes(), 0);
    EXPECT_EQ(pixels.Count(), 0);
}

TEST(ImagePixelsTest, PreparedImagesDecodeThroughTheirOwnFunction) {
    TImagePixels pixels;
    int calls = 0;
    const QImage picture = Filled(40, 30, Qt::green);
    const QByteArray bytes = PngBytes(picture);
    pixels.AddEncoded(
        1, Filled(4, 3, Qt::green), picture.size(), [bytes] { return bytes; },
        [&](const QByteArray& encoded) {
            ++calls;
            return QImage::fromData(encoded, "PNG");
        });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pixels.Thumbnail(1).size(), QSize(4, 3));
    EXPECT_EQ(pixels.Full(1).size(), QSize(40, 30));
    EXPECT_EQ(pixels.Full(1).size(), QSize(40, 30));
    EXPECT_EQ(calls, 1) << "kept once decoded";
    EXPECT_THROW(pixels.AddEncoded(2, picture, picture.size(), nullptr, nullptr), Error);
    EXPECT_FALSE(pixels.Contains(2));
    pixels.AddEncoded(
        2, picture, picture.size(), [] { return QByteArray("x"); },
        [](const QByteArray&) { return QImage(); });
    EXPECT_THROW(pixels.Full(2), Error) << "bytes that do not decode";
    EXPECT_EQ(pixels.Count(), 2);
}

TEST(ImagePixelsTest, PixelsDecodedAheadAreShownWithoutADecodeAndKeptWithinTheBudget) {
    TImagePixels pixels;
    int calls = 0;
    const QImage picture = Filled(40, 30, Qt::green);
    const QByteArray bytes = PngBytes(picture);
    const auto decode = [&](const QByteArray& encoded) {
        ++calls;
        return QImage::fromData(encoded, "PNG");
    };
    const QImage ahead = QImage::fromData(bytes, "PNG");
    const qint64 one = ahead.sizeInBytes();
    pixels.SetDecodeBudget(one);
    pixels.AddEncoded(
        1, Filled(4, 3, Qt::green), picture.size(), [bytes] { return bytes; }, decode, ahead);
    EXPECT_EQ(pixels.DecodedBytes(), one) << "counted as decoded";
    EXPECT_EQ(pixels.Full(1), ahead);
    EXPECT_EQ(calls, 0) << "no second decode of what was decoded ahead";

    // Pixels decoded ahead make room like any other: the older one goes and comes back.
    pixels.AddEncoded(
        2, Filled(4, 3, Qt::green), picture.size(), [bytes] { return bytes; }, decode, ahead);
    EXPECT_EQ(pixels.DecodedBytes(), one);
    EXPECT_EQ(pixels.Full(1), ahead);
    EXPECT_EQ(calls, 1) << "dropped for the budget, decoded again when asked for";
    EXPECT_EQ(pixels.DecodedBytes(), one);
}

// A fake JPEG's decoders, counting their calls: the full picture is 800 x 600 of one colour,
// and a reduced decode is the same colour at the size its eighths give.
struct CountingDecoders {
    int full = 0;
    int reduced = 0;
    std::vector<int> scales;
    void Add(TImagePixels& pixels, TImagePixels::Key key, const QImage& decoded = QImage()) {
        pixels.AddEncoded(
            key, Filled(120, 90, Qt::red), QSize(800, 600), [] { return QByteArray("bytes"); },
            [this](const QByteArray&) {
                ++full;
                return Filled(800, 600, Qt::red);
            },
            decoded,
            [this](const QByteArray&, int eighths) {
                ++reduced;
                scales.push_back(eighths);
                return Filled(100 * eighths, 75 * eighths, Qt::red);
            });
    }
};

// A view is served from a stand-in at the smallest scale that covers it; a larger view gets a
// larger stand-in, a view as large as the picture the full pixels; once the full pixels are
// decoded they serve every view and the stand-in is gone, so an image never keeps both.
TEST(ImagePixelsTest, PreviewsComeFromAStandInAtTheScaleTheViewNeeds) {
    TImagePixels pixels;
    CountingDecoders decoders;
    decoders.Add(pixels, 1);
    EXPECT_EQ(pixels.Preview(1, {200, 200}).size(), QSize(200, 150));
    EXPECT_EQ(pixels.Preview(1, {100, 100}).size(), QSize(200, 150)) << "the kept one covers";
    EXPECT_EQ(pixels.Preview(1, {300, 300}).size(), QSize(300, 225));
    EXPECT_EQ(decoders.scales, (std::vector<int>{2, 3}));
    EXPECT_EQ(pixels.DecodedBytes(), Filled(300, 225, Qt::red).sizeInBytes());
    EXPECT_FALSE(pixels.HoldsFull(1));
    EXPECT_EQ(pixels.Preview(1, {1000, 1000}).size(), QSize(800, 600));
    EXPECT_EQ(decoders.full, 1);
    EXPECT_TRUE(pixels.HoldsFull(1));
    EXPECT_EQ(pixels.DecodedBytes(), Filled(800, 600, Qt::red).sizeInBytes())
        << "the stand-in went when the full pixels came";
    EXPECT_EQ(pixels.Preview(1, {200, 200}).size(), QSize(800, 600));
    EXPECT_EQ(decoders.reduced, 2);
    EXPECT_EQ(decoders.full, 1);

    // A stand-in decoded ahead is kept as one; Full decodes the picture in full.
    TImagePixels ahead;
    CountingDecoders second;
    second.Add(ahead, 5, Filled(200, 150, Qt::red));
    EXPECT_EQ(ahead.Preview(5, {200, 200}).size(), QSize(200, 150));
    EXPECT_EQ(second.reduced + second.full, 0);
    EXPECT_EQ(ahead.Full(5).size(), QSize(800, 600));
    EXPECT_EQ(second.full, 1);

    // Stand-ins count against the budget like full pixels.
    TImagePixels budgeted;
    budgeted.SetDecodeBudget(Filled(200, 150, Qt::red).sizeInBytes() * 3 / 2);
    CountingDecoders third;
    third.Add(budgeted, 1);
    third.Add(budgeted, 2);
    budgeted.Preview(1, {200, 200});
    budgeted.Preview(2, {200, 200});
    EXPECT_EQ(budgeted.DecodedBytes(), Filled(200, 150, Qt::red).sizeInBytes());
    budgeted.Preview(1, {200, 200});
    EXPECT_EQ(third.reduced, 3) << "the first stand-in was dropped for the second";
}

// Formats without reduced scales and images given as pixels are previewed in full.
TEST(ImagePixelsTest, PreviewsWithoutReducedScalesAreTheFullPicture) {
    TImagePixels pixels;
    AddPng(pixels, 1, Filled(600, 300, Qt::green));
    pixels.AddPixels(2, Filled(50, 20, Qt::blue), Filled(12, 5, Qt::blue));
    EXPECT_EQ(pixels.Preview(1, {100, 100}).size(), QSize(600, 300));
    EXPECT_EQ(pixels.Preview(2, {10, 10}).size(), QSize(50, 20));
    EXPECT_TRUE(pixels.HoldsFull(1));
}

}  // namespace
}  // namespace kn
