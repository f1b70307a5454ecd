#include "notebook/NotebookContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "metadata/JpegReader.h"
#include "notebook/EncodedImageCache.h"
#include "notebook/NotebookModel.h"
#include "platform/base/Error.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

// The record a JPEG's bytes give when they are read without their pixels.
std::unique_ptr<TImageParams> RecordOf(const std::vector<uint8_t>& jpeg) {
    auto params = std::make_unique<TImageParams>();
    TProgressRecord progress;
    TJpegReadOptions options;
    options.ParamsOnly = true;
    const TJpegReadResult result = DecodeJpegStream(jpeg, nullptr, *params, progress, options);
    EXPECT_TRUE(result.Error.empty()) << result.Error;
    return params;
}

std::string FromScan(const std::string& jpeg) {
    const size_t scan = jpeg.find("\xFF\xDA");
    return scan == std::string::npos ? std::string() : jpeg.substr(scan);
}

// Stands in for the windows: writes a marker naming the image and the Orientation it was given.
struct EncoderLog {
    std::vector<std::string> calls;
    TPixelEncoder Encoder() {
        return [this](int index, TByteSink& sink, TImageParams& params) {
            const std::string call =
                std::to_string(index) + " at " + std::to_string(params.Orientation);
            calls.push_back(call);
            const std::string bytes = "pixels of " + call;
            sink.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        };
    }
};

std::string Written(const TNotebookModel& notebook, int index, const TPixelEncoder& encode) {
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    WriteNotebookImageInto(notebook, index, sink, "image", encode);
    return Text(out);
}

// Each image is written the way its source allows: JPEG data are copied (as they are while the
// record is as read, else with new metadata segments, a notebook's file whole with what follows
// its image), everything else is encoded from its pixels by the windows.
TEST(NotebookContentTest, EachImageIsWrittenTheWayItsSourceAllows) {
    ScopedUserHome home;
    TEncodedImageCache cache;
    const std::vector<uint8_t> jpeg = PlainJpeg(Gradient(64, 48));
    const std::string trailer = "\xFF\xD9 camera trailer " + Noise(4096, 3);
    const std::string file = Text(jpeg) + trailer;
    const auto cached = cache.Store(Bytes(file));

    TNotebookModel notebook;
    TImageParams turned;
    turned.SetOrientation(6);
    notebook.Append(TEncodedSource::InMemory(jpeg), *RecordOf(jpeg), "as read");
    notebook.Append(TEncodedSource::InMemory(jpeg), *RecordOf(jpeg), "edited");
    notebook.EditParams(1, [](TImageParams& p) {
        p.HasExif = true;
        p.Make = "Edited";
    });
    notebook.Append(TEncodedSource::NotebookImage(cached, jpeg.size()), *RecordOf(jpeg),
                    "notebook file");
    notebook.Append(TEncodedSource::InMemory(Bytes("\x89PNG\r\n\x1A\n")), turned, "not JPEG");
    notebook.Append(TEncodedSource(), turned, "pixels");

    EncoderLog log;
    EXPECT_EQ(Written(notebook, 0, log.Encoder()), Text(jpeg));
    const std::string edited = Written(notebook, 1, log.Encoder());
    EXPECT_NE(edited, Text(jpeg));
    EXPECT_EQ(FromScan(edited), FromScan(Text(jpeg))) << "the coded data are not encoded again";
    EXPECT_EQ(RecordOf(Bytes(edited))->Make, "Edited");
    EXPECT_EQ(Written(notebook, 2, log.Encoder()), file);
    EXPECT_TRUE(log.calls.empty()) << "JPEG data are never encoded again";

    // The pixels are upright: the file says so, the notebook's record keeps its Orientation.
    EXPECT_EQ(Written(notebook, 3, log.Encoder()), "pixels of 3 at 1");
    EXPECT_EQ(Written(notebook, 4, log.Encoder()), "pixels of 4 at 1");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"3 at 1", "4 at 1"}));
    EXPECT_EQ(notebook.Params(4).Orientation, 6);
    EXPECT_EQ(notebook.Params(1).Make, "Edited");

    // Without an encoder an image without JPEG data cannot be written, and says which it is.
    try {
        Written(notebook, 4, nullptr);
        ADD_FAILURE() << "written without an encoder";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot save \"image\": no encoder for its pixels");
    }
    EXPECT_THROW(Written(notebook, 5, log.Encoder()), Error);
}

// The content holds the notebook's text, and its writers name an image in errors by the name the
// caller gives it, never by the staged file.
TEST(NotebookContentTest, TheContentCarriesTheNotebookAndNamesImagesAsTheCallerSays) {
    TempDir dir;
    TNotebookModel notebook;
    notebook.Append(TEncodedSource(), TImageParams(), "first");
    notebook.Append(TEncodedSource(), TImageParams(), "second");
    notebook.SetNote(1, "line|");
    notebook.SetAnnotation("trip");

    bool full = false;
    const TPixelEncoder encode = [&](int index, TByteSink& sink, TImageParams&) {
        if (full)
            throw Error("the disk is full");
        const std::string bytes = "image " + std::to_string(index);
        sink.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    const NotebookContent content = NotebookContentOf(
        notebook, encode, [&](int index) { return "Frame " + std::to_string(index + 1); });
    EXPECT_EQ(content.imageCount, 2);
    EXPECT_EQ(content.names, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(content.notes, (std::vector<std::string>{"", "line|"}));
    EXPECT_EQ(content.annotation, "trip");

    const std::string staged = dir.File("2_Image.jpg");
    content.writeImage(1, staged);
    EXPECT_EQ(ReadFileBytes(staged), "image 1");
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    content.writeImageInto(0, sink, "/out/first.jpg");
    EXPECT_EQ(Text(out), "image 0");

    full = true;
    try {
        content.writeImage(1, dir.File("again.jpg"));
        ADD_FAILURE() << "a failed write went unnoticed";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot save \"Frame 2\": the disk is full");
    }
    EXPECT_FALSE(PathExists(dir.File("again.jpg"))) << "no part of a failed image stays";
    try {
        content.writeImageInto(0, sink, "/out/first.jpg");
        ADD_FAILURE() << "a failed write went unnoticed";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot save \"/out/first.jpg\": the disk is full");
    }
}

}  // namespace
}  // namespace kn::test
