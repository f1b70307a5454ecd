// Notebooks made to hurt the programs that open them: each is refused or opened, with peak memory
// measured in a child process far below what the file claims, and nothing left in the cache.
// Sizes are those the limits refuse early: declared giants are never written in full.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "notebook/NotebookImageFile.h"
#include "notebook/NotebookOpen.h"
#include "notebook/NotebookSave.h"
#include "notebook/NotebookSurvey.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/notebook/NotebookBytes.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/ChildPeak.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::PackBytes;

constexpr size_t kMiB = size_t{1} << 20;
constexpr double kPeakLimitMb = 1024;

std::string Repeated(const std::string& line, size_t times) {
    std::string text;
    text.reserve(line.size() * times);
    for (size_t i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

std::string Jpeg() {
    return test::Text(test::PlainJpeg(test::Gradient(64, 48)));
}

// Entry "1_Image.jpg": a small JPEG image followed by `padding` zero bytes, which inflate from a
// few bytes of stream.
std::string PaddedImageEntry(size_t padding) {
    const std::string jpeg = Jpeg();
    return PackBytes()
        .EntryWithStream("1_Image.jpg", static_cast<int32_t>(jpeg.size() + padding),
                         test::ZlibFlood('\0', padding, true, jpeg))
        .Bytes();
}

using test::ImageEntry;
using test::ImagePack;
using test::Notebook;

std::string Text(const char* name, const std::string& contents) {
    return test::TextEntry(name, contents);
}

// A text entry whose size field claims `size` bytes, in front of a stream that is cut off.
std::string Declared(const char* name, int32_t size, const std::string& stream) {
    return PackBytes().EntryWithStream(name, size, stream).Bytes();
}

struct Row {
    const char* what;
    std::string bytes;
    bool opens;
    size_t images = 0;                        // when it opens
    size_t annotationBytes = 0;               // when it opens
    const char* refusal = "it is damaged (";  // when it does not
};

TEST(HostileNotebookTest, EachIsRefusedOrOpenedWithBoundedMemoryAndLeavesNothing) {
    const std::string jpeg = Jpeg();
    const std::string oneImage = ImagePack({ImageEntry(1, jpeg)});
    const std::string names = Text("Names.txt", "one\r\n");
    const std::string notes = Text("Notes.txt", "\r\n");
    const std::string annotation = Text("Annotation.txt", "\r\n");
    // 65 MiB of zeros in a stream that never ends: past the bomb floor long before its end.
    const std::string flood = test::ZlibFlood('\0', 65 * kMiB, false);
    const std::string longLine(kMaxNotebookLineBytes + 1, 'n');

    PackBytes giants;
    for (int i = 1; i <= 4; ++i) {
        giants.EntryWithStream("Extra" + std::to_string(i) + ".bin", INT32_MAX, flood);
    }
    const std::string noise = test::Noise(2 * kMiB, 3);
    PackBytes moderate;
    for (int i = 1; i <= 3; ++i) {
        moderate.EntryWithStream("Extra" + std::to_string(i) + ".bin",
                                 static_cast<int32_t>(noise.size()),
                                 test::ZlibCompressLevel(noise, 0));
    }
    // Each entry below the bomb floor of one entry; together a gigabyte from a few hundred KB.
    const std::string zeros = test::ZlibFlood('\0', 63 * kMiB);
    std::vector<std::string> zeroEntries;
    for (int n = 1; n <= 16; ++n) {
        zeroEntries.push_back(PackBytes()
                                  .EntryWithStream(std::to_string(n) + "_Image.jpg",
                                                   static_cast<int32_t>(63 * kMiB), zeros)
                                  .Bytes());
    }
    const std::string zeroImages = ImagePack(zeroEntries);
    PackBytes innerExtra;
    innerExtra.EntryWithStream("notes.txt", static_cast<int32_t>(noise.size()),
                               test::ZlibCompressLevel(noise, 0));

    const Row rows[] = {
        {"a name line declared at 1 GiB",
         Notebook(oneImage, Declared("Names.txt", 1 << 30, flood), notes, annotation), false},
        {"a name line past 64 KiB",
         Notebook(oneImage, Text("Names.txt", longLine + "\r\n"), notes, annotation), false},
        {"a flood of newlines at the limit",
         Notebook(oneImage,
                  Declared("Names.txt", int32_t{16} << 20, test::ZlibFlood('\n', size_t{16} << 20)),
                  notes, annotation),
         true, 1},
        {"a flood of 64 MiB of newlines",
         Notebook(oneImage,
                  Declared("Names.txt", int32_t{64} << 20, test::ZlibFlood('\n', kMiB, false)),
                  notes, annotation),
         false},
        {"notes of long lines",
         Notebook(
             oneImage, names,
             Text("Notes.txt", Repeated(std::string(kMaxNotebookLineBytes, 'n') + "|\r\n", 200)),
             annotation),
         false},
        {"notes of lines at the limit",
         Notebook(oneImage, names,
                  Text("Notes.txt",
                       Repeated(std::string(kMaxNotebookLineBytes - 1, 'n') + "|\r\n", 200)),
                  annotation),
         true, 1},
        {"note text declared at 512 MiB",
         Notebook(oneImage, names, Declared("Notes.txt", 512 << 20, flood), annotation), false},
        {"an annotation of 64 KiB",
         Notebook(oneImage, names, notes,
                  Text("Annotation.txt", std::string(kMaxNotebookLineBytes, 'a') + "\r\n")),
         true, 1, static_cast<size_t>(kMaxNotebookLineBytes)},
        {"an annotation past 64 KiB",
         Notebook(oneImage, names, notes, Text("Annotation.txt", longLine)), false},
        {"images padded with 512 MiB of zeros",
         Notebook(ImagePack({PackBytes()
                                 .EntryWithStream("1_Image.jpg",
                                                  static_cast<int32_t>(jpeg.size() + 512 * kMiB),
                                                  test::ZlibFlood('\0', 65 * kMiB, false, jpeg))
                                 .Bytes(),
                             ImageEntry(2, jpeg)}),
                  names, notes, annotation),
         false},
        {"images padded below the bomb floor",
         Notebook(
             ImagePack(
                 {PackBytes()
                      .EntryWithStream("1_Image.jpg", static_cast<int32_t>(jpeg.size() + 32 * kMiB),
                                       test::ZlibFlood('\0', 32 * kMiB, true, jpeg))
                      .Bytes(),
                  PackBytes()
                      .EntryWithStream("2_Image.jpg", static_cast<int32_t>(jpeg.size() + 32 * kMiB),
                                       test::ZlibFlood('\0', 32 * kMiB, true, jpeg))
                      .Bytes()}),
             names, notes, annotation),
         true, 2},
        {"four extra entries of 2 GiB - 1 declared",
         Notebook(oneImage, names, notes, annotation, giants, 4), false},
        {"extra entries nobody reads", Notebook(oneImage, names, notes, annotation, moderate, 3),
         true, 1},
        {"sixteen image entries of 63 MiB of zeros", Notebook(zeroImages, names, notes, annotation),
         false},
        {"progressive pictures of more scans than they can use",
         Notebook(ImagePack({ImageEntry(1, test::ProgressiveWithScans(600))}), names, notes,
                  annotation),
         false, 0, 0, "image 1 is damaged (it holds "},
        {"an image pack with other entries",
         Notebook(ImagePack({ImageEntry(1, jpeg)}, innerExtra, 1), names, notes, annotation), true,
         1},
    };

    test::ScopedUserHome home;
    test::TempDir dir;
    const std::string path = dir.File("book.kvb");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::WriteFileBytes(path, row.bytes);
        const test::ChildOutcome outcome = test::RunInChild([&](std::string& report) {
            SetDecodeBudgetBytes(uint64_t{512} << 20);
            try {
                const NotebookTexts texts = OpenNotebookFile(
                    path, "book.kvb",
                    [](int, const std::string& image) { ReadNotebookJpeg(image); }, nullptr);
                report = std::to_string(texts.names.size()) + " " +
                         std::to_string(texts.notes.size()) + " " +
                         std::to_string(texts.annotation.size());
                return 0;
            } catch (const Error& e) {
                report = e.what();
                return 1;
            }
        });
        EXPECT_LT(outcome.peakMb, kPeakLimitMb);
        if (row.opens) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.report;
            EXPECT_EQ(outcome.report, std::to_string(row.images) + " " +
                                          std::to_string(row.images) + " " +
                                          std::to_string(row.annotationBytes));
        } else {
            EXPECT_EQ(outcome.exitCode, 1) << outcome.report;
            EXPECT_EQ(outcome.report.rfind(
                          std::string("Cannot open notebook \"book.kvb\": ") + row.refusal, 0),
                      0u)
                << outcome.report;
        }
        EXPECT_TRUE(test::FolderNames(CacheRoot()).empty());
    }
}

// The unpacked notebook must fit the cache's disk: a notebook that would not is refused before
// anything is written, naming the cache folder.
TEST(HostileNotebookTest, ANotebookLargerThanTheFreeSpaceOfTheCacheIsRefusedBeforeWriting) {
    test::ScopedUserHome home;
    test::TempDir dir;
    const std::string path = dir.File("book.kvb");
    test::WriteFileBytes(path,
                         Notebook(ImagePack({ImageEntry(1, Jpeg())}), Text("Names.txt", "a\r\n"),
                                  Text("Notes.txt", "\r\n"), Text("Annotation.txt", "\r\n")));
    try {
        StageNotebookFile(path, std::string(kEditorStagingPrefix), std::nullopt,
                          [](const std::string&) { return uint64_t{100}; });
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("Cannot open notebook \"book.kvb\": the cache folder \"" +
                                    CacheRootPath() + "\" has too little free space for it (",
                                0),
                  0u)
            << message;
    }
    EXPECT_TRUE(test::FolderNames(CacheRoot()).empty());
}

// Entries that each fit the cache's disk but together do not are refused before any is written:
// the free space is asked once, before the staging holds a file. What is needed is what opening
// writes: the images and the texts (the image pack around the images is never written).
TEST(HostileNotebookTest, TheWholeNotebookMustFitTheCacheBeforeAnythingIsWritten) {
    const std::string padded = PaddedImageEntry(24 * kMiB);
    std::string second = padded;
    second[4] = '2';
    test::ScopedUserHome home;
    test::TempDir dir;
    const std::string path = dir.File("book.kvb");
    test::WriteFileBytes(path,
                         Notebook(ImagePack({padded, second}), Text("Names.txt", "a\r\nb\r\n"),
                                  Text("Notes.txt", "\r\n"), Text("Annotation.txt", "\r\n")));
    int asked = 0;
    // Room beside the reserve for either image, not for both.
    const auto freeSpace = [&](const std::string& folder) {
        ++asked;
        const std::set<std::string> staged = test::FolderNames(folder);
        EXPECT_EQ(staged.count("notebook") + staged.count("images"), 0u);
        return kCacheReserveBytes + 40 * kMiB;
    };
    try {
        StageNotebookFile(path, std::string(kEditorStagingPrefix), std::nullopt, freeSpace);
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        const std::string message = e.what();
        EXPECT_NE(
            message.find("has too little free space for it (it needs 48.0 MB and only 72.0 MB are "
                         "free, 32.0 MB of which stay in reserve)"),
            std::string::npos)
            << message;
    }
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(test::FolderNames(CacheRoot()).empty());
}

// Where the cache's disk holds all that a notebook may inflate to, it is unpacked in one pass;
// where it holds less, the notebook is weighed first and unpacked only when what it declares
// fits. Either way the free space is asked once.
TEST(HostileNotebookTest, ANotebookThatFitsOpensWhetherTheDiskIsTightOrAmple) {
    const std::string jpeg = Jpeg();
    const std::string padded = PaddedImageEntry(24 * kMiB);
    test::ScopedUserHome home;
    test::TempDir dir;
    const std::string path = dir.File("book.kvb");
    test::WriteFileBytes(path, Notebook(ImagePack({padded}), Text("Names.txt", "a\r\n"),
                                        Text("Notes.txt", "\r\n"), Text("Annotation.txt", "\r\n")));
    const struct {
        const char* what;
        uint64_t free;
    } rows[] = {
        {"room for less than the notebook may inflate to", kCacheReserveBytes + 30 * kMiB},
        {"room for all it may inflate to", kCacheReserveBytes + (uint64_t{1} << 40)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int asked = 0;
        const StagedNotebook staged = StageNotebookFile(path, std::string(kEditorStagingPrefix),
                                                        std::nullopt, [&](const std::string&) {
                                                            ++asked;
                                                            return row.free;
                                                        });
        EXPECT_EQ(asked, 1);
        ASSERT_EQ(staged.imagePaths.size(), 1u);
        EXPECT_EQ(test::ReadFileBytes(staged.imagePaths[0]).substr(0, jpeg.size()), jpeg);
        EXPECT_EQ(staged.names, std::vector<std::string>{"a"});
    }
    EXPECT_TRUE(test::FolderNames(CacheRoot()).empty());
}

// The walk that unpacks a notebook never writes past the room it was given, whatever the file
// turned into since it was weighed: the entry that would pass it is refused before its bytes go.
TEST(HostileNotebookTest, TheUnpackingWalkNeverWritesPastItsLimit) {
    const std::string jpeg = test::Noise(3000, 7);
    test::TempDir dir;
    const std::string path = dir.File("book.kvb");
    test::WriteFileBytes(path, Notebook(ImagePack({ImageEntry(1, jpeg), ImageEntry(2, jpeg)}),
                                        Text("Names.txt", "a\r\nb\r\n"), Text("Notes.txt", "\r\n"),
                                        Text("Annotation.txt", "\r\n")));
    NotebookRules rules;
    rules.entryRule = [](const std::string& name) { return EntryRule{name != "Extra.bin"}; };
    rules.imagePack = "CompImage.spt";
    rules.imageRule = [](const std::string&) { return EntryRule{}; };
    const std::string entries = dir.File("entries");
    const std::string images = dir.File("images");
    ASSERT_EQ(mkdir(entries.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(images.c_str(), 0700), 0);
    const NotebookWalkTarget target{entries, images, jpeg.size() + jpeg.size() / 2};
    try {
        WalkNotebook(path, rules, &target);
        ADD_FAILURE() << "unpacked";
    } catch (const PackError& e) {
        EXPECT_EQ(e.GetKind(), PackError::Kind::NoSpace) << e.what();
    }
    EXPECT_EQ(test::FolderNames(images).size(), 1u);  // the first image, whole
    EXPECT_TRUE(test::FolderNames(entries).empty());
}

// A noisy picture whose JPEG file takes about 12 KB.
std::string NoisyJpeg() {
    TImageBitmap bitmap(128, 128, TPixelFormat::Rgb24);
    uint32_t state = 12345;
    for (size_t i = 0; i < bitmap.SizeBytes(); ++i) {
        state = state * 1103515245 + 12345;
        bitmap.Data()[i] = static_cast<uint8_t>(state >> 16);
    }
    return test::Text(test::PlainJpeg(bitmap));
}

// Thousands of copies of one picture pack into an image pack that inflates far more than 50
// times its packed bytes and past one entry's bomb floor: the notebook the editor wrote opens.
TEST(HostileNotebookTest, ANotebookOfThousandsOfCopiesOfOnePictureOpensAgain) {
    constexpr int kCopies = 6000;
    const std::string jpeg = NoisyJpeg();
    ASSERT_GT(jpeg.size() * kCopies, size_t{64} << 20);
    test::ScopedUserHome home;
    test::TempDir dir;
    const std::string path = dir.File("copies.kvb");
    NotebookContent content;
    content.imageCount = kCopies;
    content.writeImage = [&](int, const std::string& image) { test::WriteFileBytes(image, jpeg); };
    content.names.assign(kCopies, "copy");
    content.notes.assign(kCopies, "");
    SaveNotebookFile(path, content, nullptr);

    const test::ChildOutcome outcome = test::RunInChild([&](std::string& report) {
        SetDecodeBudgetBytes(uint64_t{512} << 20);
        try {
            const NotebookTexts texts = OpenNotebookFile(
                path, "copies.kvb", [](int, const std::string& image) { ReadNotebookJpeg(image); },
                nullptr);
            report = std::to_string(texts.names.size());
            return 0;
        } catch (const Error& e) {
            report = e.what();
            return 1;
        }
    });
    EXPECT_EQ(outcome.exitCode, 0) << outcome.report;
    EXPECT_EQ(outcome.report, std::to_string(kCopies));
    EXPECT_LT(outcome.peakMb, kPeakLimitMb);
    EXPECT_TRUE(test::FolderNames(CacheRoot()).empty());
}

// Twice as many copies would inflate past the whole notebook's bomb rule: saving refuses to write
// a notebook that opening would refuse, and the file that was there stays as it was.
TEST(HostileNotebookTest, ANotebookThatOpeningWouldRefuseIsNeverWritten) {
    constexpr int kCopies = 12000;
    const std::string jpeg = NoisyJpeg();
    ASSERT_GT(2 * jpeg.size() * kCopies, size_t{256} << 20);
    test::ScopedUserHome home;
    test::TempDir dir;
    const std::string path = dir.File("copies.kvb");
    test::WriteFileBytes(path, "the notebook saved before");
    NotebookContent content;
    content.imageCount = kCopies;
    content.writeImage = [&](int, const std::string& image) { test::WriteFileBytes(image, jpeg); };
    content.names.assign(kCopies, "copy");
    content.notes.assign(kCopies, "");
    try {
        SaveNotebookFile(path, content, nullptr);
        ADD_FAILURE() << "the save went through";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("its images repeat one another so much"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(test::ReadFileBytes(path), "the notebook saved before");
    EXPECT_EQ(test::FolderNames(dir.Path()), (std::set<std::string>{"copies.kvb"}));
    EXPECT_TRUE(test::FolderNames(CacheRoot()).empty());
}

}  // namespace
}  // namespace kn
