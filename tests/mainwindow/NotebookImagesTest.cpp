// The images of a notebook being opened: their thumbnails decoded behind the wall, copies of one
// picture decoded once, and refusals named by the image's place in the notebook.
#include "mainwindow/NotebookImages.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "metadata/JpegReader.h"
#include "notebook/EncodedImageCache.h"
#include "notebook/NotebookOpen.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/notebook/NotebookBytes.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

std::string Jpeg(int width, int height) {
    return test::Text(test::PlainJpeg(test::Gradient(width, height)));
}

std::string NoisyJpeg() {
    TImageBitmap bitmap(128, 128, TPixelFormat::Rgb24);
    uint32_t state = 12345;
    for (size_t i = 0; i < bitmap.SizeBytes(); ++i) {
        state = state * 1103515245 + 12345;
        bitmap.Data()[i] = static_cast<uint8_t>(state >> 16);
    }
    return test::Text(test::PlainJpeg(bitmap));
}

// Opens the notebook as the programs do, each image read and its thumbnail made through
// LoadNotebookImage; returns the images by their keys.
std::map<int, TNotebookImage> Open(const std::string& path, TNotebookThumbnails& thumbnails,
                                   TEncodedImageCache& cache) {
    std::map<int, TNotebookImage> images;
    std::mutex lock;
    OpenNotebookFile(
        path, "book.kvb",
        [&](int key, const std::string& image) {
            TNotebookImage loaded = LoadNotebookImage(image, thumbnails, cache);
            std::lock_guard guard(lock);
            images.emplace(key, std::move(loaded));
        },
        nullptr);
    return images;
}

TEST(NotebookImagesTest, ThumbnailsAreFittedAndUprightAndCopiesOfOnePictureAreDecodedOnce) {
    test::ScopedUserHome home;
    test::TempDir dir;
    const std::string wide = Jpeg(640, 480);
    const std::string portrait = dir.File("portrait.jpg");
    test::WriteFileBytes(portrait, wide);
    ASSERT_EQ(test::CommandOutput("exiftool -q -q -overwrite_original -n -Orientation=6 '" +
                                  portrait + "'"),
              "");
    const std::string path = dir.File("book.kvb");
    test::WriteFileBytes(
        path, test::NotebookOf({wide, wide, test::ReadFileBytes(portrait), wide, Jpeg(64, 48)}));
    TEncodedImageCache cache;
    TNotebookThumbnails thumbnails(120);
    const std::map<int, TNotebookImage> images = Open(path, thumbnails, cache);
    ASSERT_EQ(images.size(), 5u);
    EXPECT_EQ(thumbnails.Decodes(), 3);
    const struct {
        int key;
        QSize thumbnail;
        QSize size;
    } rows[] = {{0, {120, 90}, {640, 480}},
                {1, {120, 90}, {640, 480}},
                {2, {90, 120}, {480, 640}},
                {3, {120, 90}, {640, 480}},
                {4, {64, 48}, {64, 48}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        const TNotebookImage& image = images.at(row.key);
        EXPECT_EQ(image.thumbnail.size(), row.thumbnail);
        EXPECT_EQ(image.size, row.size);
        EXPECT_EQ(image.jpegLength, row.key == 2   ? test::ReadFileBytes(portrait).size()
                                    : row.key == 4 ? Jpeg(64, 48).size()
                                                   : wide.size());
    }
    // A copy shares the thumbnail's pixels; each keeps its own file and record.
    EXPECT_EQ(images.at(1).thumbnail, images.at(0).thumbnail);
    EXPECT_NE(images.at(1).file, images.at(0).file);
    EXPECT_NE(images.at(1).params.get(), images.at(0).params.get());
}

// An image the decode budget refuses, or that takes longer than its size allows, stops the open
// with a message about the notebook and the image's place, never about the staged file; a
// picture shown later from an opened notebook is named the same way.
TEST(NotebookImagesTest, AnImageTooLargeOrTooSlowToOpenIsNamedByItsPlace) {
    test::ScopedUserHome home;
    test::TempDir dir;
    const std::string path = dir.File("book.kvb");
    test::WriteFileBytes(path, test::NotebookOf({Jpeg(64, 48), NoisyJpeg()}));
    const struct {
        const char* what;
        uint64_t budget;
        double timeScale;
        const char* message;
    } rows[] = {
        {"a budget below the second image's need", 100000, 0,
         "Cannot open notebook \"book.kvb\": image 2 is too large to open here: it needs 1 MB."},
        {"no time at all", 0, 1e-9,
         "Cannot open notebook \"book.kvb\": image 1 took too long to open."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SetDecodeBudgetBytes(row.budget);
        SetDecodeTimeScale(row.timeScale);
        TEncodedImageCache cache;
        TNotebookThumbnails thumbnails(120);
        try {
            Open(path, thumbnails, cache);
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), row.message);
        }
    }
    SetDecodeBudgetBytes(0);
    SetDecodeTimeScale(0);

    const std::string noisy = NoisyJpeg();
    const QByteArray bytes(noisy.data(), static_cast<qsizetype>(noisy.size()));
    EXPECT_EQ(NotebookDecodeFunction("Trip.kvb", 3)(bytes).size(), QSize(128, 128));
    SetDecodeBudgetBytes(1000);
    try {
        NotebookDecodeFunction("Trip.kvb", 3)(bytes);
        ADD_FAILURE() << "decoded";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open notebook \"Trip.kvb\": image 3 is too large to open here: it needs "
                  "1 MB.");
    }
    SetDecodeBudgetBytes(0);
    try {
        NotebookDecodeFunction("", 2)(QByteArray("not a picture"));
        ADD_FAILURE() << "decoded";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open the notebook: image 2 is damaged (its picture cannot be decoded)");
    }
}

}  // namespace
}  // namespace kn
