/*
 * Tests how notebook JPEG files are read and written back. `ReadNotebookJpeg` gives the length of
 * the JPEG part, the frame size and an editable record (`Params`). `RewriteJpegFileFrom`,
 * `WriteJpegFileInto` and `WriteJpegBytesInto` write that record back around the source's coded
 * data. Each written result is checked by reading only its header again, with `ParamsOnly` set.
 * Files that cannot be shown throw `NotebookImageDamaged`, whose message begins with the reason.
 */
#include "notebook/NotebookImageFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "metadata/JpegReader.h"
#include "notebook/NotebookOpen.h"
#include "platform/base/Error.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::Gradient;
using test::PlainJpeg;
using test::Text;
using test::WithFrameSize;

// Builds the bytes put behind a JPEG: a fixed prefix, then `size` bytes of noise seeded with 5, so
// equal sizes give equal trailers.
std::string Trailer(size_t size) {
    return "\xFF\xD9 camera trailer " + test::Noise(size, 5);
}

// Bytes behind a JPEG's end are neither decoded nor dropped: the image is read without them and
// written again with them.
TEST(NotebookImageFileTest, BytesAfterTheJpegAreKeptOnDiskAndWrittenBackAsTheyWere) {
    test::TempDir dir;
    const std::string jpeg = Text(PlainJpeg(Gradient(640, 480)));
    // A mebibyte of trailer, far more than the 640 x 480 image itself, so a reader that counted
    // the trailer as part of the JPEG would show it in `JpegLength`.
    const std::string trailer = Trailer(1 << 20);
    const std::string source = dir.File("1_Image.jpg");
    test::WriteFileBytes(source, jpeg + trailer);

    TNotebookJpeg read = ReadNotebookJpeg(source);
    // `JpegLength` counts only the JPEG part; the trailer is left out.
    EXPECT_EQ(read.JpegLength, jpeg.size());
    EXPECT_EQ(read.Frame.Width, 640u);
    EXPECT_EQ(read.Frame.Height, 480u);
    EXPECT_EQ(read.Params->Width, 640);
    EXPECT_EQ(read.Params->Height, 480);

    read.Params->HasExif = true;
    read.Params->Make = "Rewritten";
    const std::string target = dir.File("out.jpg");
    // The coded data are taken from the source file, not from what was read, so the source must
    // still be on disk.
    RewriteJpegFileFrom(source, target, *read.Params);
    const std::string written = test::ReadFileBytes(target);
    ASSERT_GT(written.size(), trailer.size());
    EXPECT_EQ(written.substr(written.size() - trailer.size()), trailer);
    // The coded data are copied from the first scan on; the metadata are the record's.
    const size_t scan = jpeg.find("\xFF\xDA");
    // The tail that is compared is the trailer plus everything from the first scan marker on. Only
    // the bytes before the scan may differ, and they must come from the edited record.
    EXPECT_EQ(written.substr(written.size() - trailer.size() - (jpeg.size() - scan)),
              jpeg.substr(scan) + trailer);
    TImageParams params;
    TProgressRecord progress;
    TJpegReadOptions headerOnly;
    headerOnly.ParamsOnly = true;
    // Reading only the header is enough to see whether `Make` came from the record.
    LoadJpegFile(target, nullptr, params, progress, headerOnly);
    EXPECT_EQ(params.Make, "Rewritten");
    EXPECT_EQ(params.Width, 640);
}

// The writers of the saves that copy JPEG data, from a file and from bytes: the file as it is
// while its record is unchanged, its segments rewritten once the record was edited; the coded
// data and the bytes behind them stay in both cases.
TEST(NotebookImageFileTest, UnchangedImagesAreWrittenAsTheyAreEditedOnesRewritten) {
    test::TempDir dir;
    // The EXIF segment before the JFIF header: the writer's own order would swap them.
    const std::string jpeg = Text(test::WithSegments(
        PlainJpeg(Gradient(64, 48)),
        {{0xE1, test::ExifPayload(1, 72, 1, 2)}, {0xE0, test::Jfif(1, 72, 72)}}));
    // The source file ends in a 3000-byte trailer, so both writers must carry bytes that are not
    // part of the JPEG.
    const std::string source = jpeg + Trailer(3000);
    const std::string path = dir.File("1_Image.jpg");
    test::WriteFileBytes(path, source);
    using Writer = std::function<void(TVectorSink&, TImageParams&)>;
    const struct {
        const char* what;
        Writer write;
    } writers[] = {
        {"from the file",
         [&](TVectorSink& sink, TImageParams& p) { WriteJpegFileInto(path, sink, "out.jpg", p); }},
        {"from bytes",
         [&](TVectorSink& sink, TImageParams& p) {
             WriteJpegBytesInto(test::Bytes(source), sink, "out.jpg", p);
         }},
    };
    for (const auto& writer : writers) {
        for (const bool edited : {false, true}) {
            SCOPED_TRACE(std::string(writer.what) + (edited ? ", edited" : ", unchanged"));
            // Read afresh in each round, so an edit made in one round does not carry into the
            // next.
            TNotebookJpeg read = ReadNotebookJpeg(path);
            ASSERT_TRUE(read.Params->HasExif);
            if (edited)
                read.Params->Make = "Edited";
            std::vector<uint8_t> out;
            TVectorSink sink(out);
            writer.write(sink, *read.Params);
            const std::string written = Text(out);
            if (!edited) {
                // Unchanged, the output equals the source byte for byte: segment order, coded data
                // and trailer.
                EXPECT_TRUE(written == source);
                continue;
            }
            EXPECT_NE(written, source);
            // Everything from the first scan marker to the end of the file, trailer included.
            const std::string fromScan = source.substr(jpeg.find("\xFF\xDA"));
            ASSERT_GT(written.size(), fromScan.size());
            EXPECT_EQ(written.substr(written.size() - fromScan.size()), fromScan);
            TImageParams back;
            TProgressRecord progress;
            TJpegReadOptions headerOnly;
            headerOnly.ParamsOnly = true;
            // The written bytes are decoded from memory, without a file.
            DecodeJpegStream(out, nullptr, back, progress, headerOnly);
            EXPECT_EQ(back.Make, "Edited");
        }
    }
}

TEST(NotebookImageFileTest, ImagesThatCannotBeShownAreDamagedForAReason) {
    test::TempDir dir;
    const std::string jpeg = Text(PlainJpeg(Gradient(40, 30)));
    std::string badSampling = jpeg;
    const size_t sof = badSampling.find("\xFF\xC0");
    badSampling[sof + 11] = 0;  // the first component's sampling factors
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } rows[] = {
        {"text", "plain text", "not a JPEG file"},
        {"no frame", std::string("\xFF\xD8\xFF\xD9", 4) + Trailer(100), "it holds no picture"},
        {"frame larger than its data", WithFrameSize(jpeg, 14000, 14000) + Trailer(1 << 16),
         "it claims 14000 x 14000 pixels, more than its"},
        {"frame beyond the pixel cap", WithFrameSize(jpeg, 60000, 60000),
         "its picture is too large (60000 x 60000 pixels)"},
        {"frame libjpeg refuses", badSampling, "its picture cannot be decoded"},
    };
    // Every row writes to the same path, so each read sees only that row's bytes.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = dir.File("1_Image.jpg");
        test::WriteFileBytes(path, row.bytes);
        try {
            ReadNotebookJpeg(path);
            // A read that succeeds fails the row. An exception of any other type leaves the test
            // and fails it as well.
            ADD_FAILURE() << "read";
        } catch (const NotebookImageDamaged& e) {
            // `rfind(reason, 0) == 0` means the message starts with the reason. This is why a row
            // can give only the start of a longer message, such as "more than its".
            EXPECT_EQ(std::string(e.what()).rfind(row.reason, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace kn
