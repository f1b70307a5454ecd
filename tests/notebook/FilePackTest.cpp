/*
 * Tests PackFiles and UnpackFiles. One test pins the pack's byte layout: a little-endian int32
 * count, then for each entry an int32 name length, the name in Windows-1251, an int32 size and a
 * zlib stream. Round-trip tests write source files, pack them, unpack into a new folder and
 * compare bytes and folder listings. Other tests feed UnpackFiles hand-built packs: streams from
 * different zlib writers, links where entries land, and counts that disagree with the entries. The
 * packing tests make the write fail in several ways, including a file-size limit in a child
 * process, and expect the old pack unchanged with no temporary file left beside it.
 */
#include "notebook/FilePack.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/ChildPeak.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

// Bytes that deflate cannot shrink, like the data of a JPEG file.
std::string Noise(size_t size, unsigned seed) {
    // Each seed gives different bytes, so files in one pack never share content that deflate could
    // match across entries.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

// Text that deflate shrinks a lot, so that streams end at many places of a read-ahead buffer.
std::string Text(size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
        // Multiplying by 7919 makes the numbers, and so the line lengths, vary; the text still
        // repeats enough to compress well.
        text += "line " + std::to_string(i * 7919) + "\r\n";
    }
    // The loop may overshoot by up to one line, so the text is cut to exactly size, possibly in
    // the middle of a line.
    text.resize(size);
    return text;
}

using Files = std::vector<std::pair<std::string, std::string>>;

// The returned paths keep the order of files, which is the order PackFiles gets them and the order
// the entries take in the pack. mkdir's result is ignored, so a folder that already exists is
// reused.
std::vector<std::string> WriteFiles(const std::string& folder, const Files& files) {
    mkdir(folder.c_str(), 0700);
    std::vector<std::string> paths;
    for (const auto& [name, contents] : files) {
        paths.push_back(JoinPath(folder, name));
        test::WriteFileBytes(paths.back(), contents);
    }
    return paths;
}

// The fields byte for byte; each entry's data one zlib stream of level 9 that zlib decodes to
// the file's bytes (the compressor's own choices inside the stream are not pinned).
TEST(FilePackTest, PackIsTheFormatFieldByField) {
    test::TempDir dir;
    const std::string contents = Text(5000);
    // The Cyrillic name checks that names are converted to the pack's one-byte encoding;
    // "empty.txt" checks an entry with no data.
    const auto paths = WriteFiles(dir.File("src"), {{"Фото 1.jpg", contents}, {"empty.txt", ""}});
    const std::string packPath = dir.File("book.kvb");
    PackFiles(paths, packPath);
    const std::string pack = test::ReadFileBytes(packPath);

    // The first name as the pack must store it: 4 one-byte letters plus " 1.jpg" make 10 bytes,
    // the length 0x0A expected at offset 4.
    const std::string cp1251Name = "\xD4\xEE\xF2\xEE 1.jpg";
    const std::vector<test::PackedEntry> entries = test::PackedEntries(pack);
    ASSERT_EQ(entries.size(), 2u);
    // The streams are checked by inflating them, because the compressor's exact bytes are not
    // pinned. They are then reused as-is to build the expected pack around them.
    EXPECT_TRUE(test::IsZlibStreamOf(entries[0].stream, contents));
    EXPECT_TRUE(test::IsZlibStreamOf(entries[1].stream, ""));
    // Nothing but the fields and the two streams, in this order.
    EXPECT_EQ(pack, test::PackBytes()
                        .Int32(2)
                        .EntryWithStream(cp1251Name, 5000, entries[0].stream)
                        .EntryWithStream("empty.txt", 0, entries[1].stream)
                        .Bytes());
    // The substr checks below read up to offset 24, which this assert guarantees.
    ASSERT_GT(pack.size(), 24u);
    EXPECT_EQ(pack.substr(0, 8), std::string("\x02\x00\x00\x00\x0A\x00\x00\x00", 8));
    EXPECT_EQ(pack.substr(8, 10), cp1251Name);
    // Offsets 0–3 hold the count 2 and 4–7 the name length 10. The name fills 8–17, and 18–21 hold
    // 5000 = 0x1388 little-endian. Bytes 22–23 are 78 DA, the zlib header that level 9 writes.
    EXPECT_EQ(pack.substr(18, 6), std::string("\x88\x13\x00\x00\x78\xDA", 6));  // 5000
    // The last entry: name, size 0 and a stream of no data.
    const std::string tail = std::string("\x09\x00\x00\x00", 4) + "empty.txt" +
                             std::string("\x00\x00\x00\x00", 4) + entries[1].stream;
    EXPECT_EQ(pack.substr(pack.size() - tail.size()), tail);
}

struct RoundTrip {
    const char* what;
    Files files;
};

TEST(FilePackTest, UnpackGivesBackEveryFileByteForByte) {
    const RoundTrip cases[] = {
        {"one file", {{"1_Image.jpg", Noise(1000, 1)}}},
        {"an empty file, then a non-empty one", {{"Empty.txt", ""}, {"Names.txt", "A\r\nB\r\n"}}},
        {"entries crossing the read-ahead blocks",
         {{"1_Image.jpg", Noise(3 * 1024 * 1024 + 17, 2)},
          {"Notes.txt", Text(2 * 1024 * 1024)},
          {"Annotation.txt", "x"},
          {"2_Image.jpg", Noise(700001, 3)},
          {"3_Image.jpg", Text(123457)}}},
        {"a Cyrillic name", {{"Заметки.txt", "Привет"}}},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto paths = WriteFiles(dir.File("src"), c.files);
        const std::string packPath = dir.File("book.kvb");
        PackFiles(paths, packPath);
        const std::string out = dir.File("out");
        mkdir(out.c_str(), 0700);
        // The trailing slash checks that a folder path ending in "/" is accepted.
        UnpackFiles(packPath, out + "/");

        std::set<std::string> names;
        for (const auto& [name, contents] : c.files) {
            names.insert(name);
            EXPECT_EQ(test::ReadFileBytes(JoinPath(out, name)), contents) << name;
        }
        // Exactly the packed names appear in "out", and nothing else.
        EXPECT_EQ(test::FolderNames(out), names);
        // Nothing is left beside the pack, such as a temporary file.
        EXPECT_EQ(test::FolderNames(dir.Path()), (std::set<std::string>{"book.kvb", "out", "src"}));
    }
}

// Streams as any zlib writer makes them, our own before and the Windows program's among them:
// each unpacks to exactly its bytes, whole or streamed, and the entry after it is found where
// its stream ends, also when the entry is read through without being written.
TEST(FilePackTest, StreamsOfEveryWriterUnpackToTheirBytes) {
    // Incompressible bytes followed by compressible text, so one stream holds both stored-like and
    // well-compressed stretches.
    const std::string photo = Noise(2500000, 6) + Text(300000);
    const std::string text = Text(20000);
    // 33 MiB plus 5 bytes, the case named as too large to read whole; the extra 5 bytes keep the
    // size off a power of two.
    const std::string large = Text((size_t{33} << 20) + 5);
    const struct {
        const char* what;
        const std::string& contents;
        // contents is a reference to photo, text or large, which outlive the loop.
        std::string stream;
    } cases[] = {
        {"zlib at level 9, one call", photo, test::ZlibCompress(photo)},
        {"zlib at level 1", text, test::ZlibCompressLevel(text, 1)},
        {"stored blocks only", photo, test::ZlibCompressLevel(photo, 0)},
        {"pieces of 1 MiB, each ended by a sync flush", photo,
         test::ZlibInPieces(photo, size_t{1} << 20, Z_SYNC_FLUSH)},
        {"pieces of 64 KB, each ended by a full flush", photo,
         test::ZlibInPieces(photo, size_t{64} << 10, Z_FULL_FLUSH)},
        {"empty blocks making the stream far longer than its bytes", text,
         test::ZlibInPieces(text, 16, Z_SYNC_FLUSH, 9, 20)},
        {"an entry too large to be read whole", large, test::ZlibCompressLevel(large, 1)},
    };
    for (const auto& c : cases) {
        // With written false, ruleFor returns EntryRule{false} for "a.bin" only, so that entry is
        // read through and not written. "after.txt" must still be found where the a.bin stream
        // ends.
        for (const bool written : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (written ? "" : ", read through"));
            test::TempDir dir;
            const std::string packPath = dir.File("book.kvb");
            test::WriteFileBytes(
                packPath,
                test::PackBytes()
                    .Int32(2)
                    .EntryWithStream("a.bin", static_cast<int32_t>(c.contents.size()), c.stream)
                    .Entry("after.txt", "the entry after it")
                    .Bytes());
            const std::string out = dir.File("out");
            mkdir(out.c_str(), 0700);
            UnpackOptions options;
            options.ruleFor = [written](const std::string& name) {
                return EntryRule{written || name != "a.bin"};
            };
            UnpackFiles(packPath, out, options);
            EXPECT_EQ(test::ReadFileBytes(JoinPath(out, "after.txt")), "the entry after it");
            if (written) {
                EXPECT_TRUE(test::ReadFileBytes(JoinPath(out, "a.bin")) == c.contents);
            } else {
                EXPECT_FALSE(test::PathExists(JoinPath(out, "a.bin")));
            }
        }
    }
}

TEST(FilePackTest, UnpackReplacesFilesAndLinksOfEntryNamesWithoutFollowingLinks) {
    test::TempDir dir;
    const std::string outside = dir.File("outside");
    mkdir(outside.c_str(), 0700);
    test::WriteFileBytes(JoinPath(outside, "secret.txt"), "secret");
    const std::string out = dir.File("out");
    mkdir(out.c_str(), 0700);
    // The old a.txt is longer than its new contents, so leftover bytes show up if the file is not
    // truncated.
    test::WriteFileBytes(JoinPath(out, "a.txt"), "old contents, longer than the new");
    // b.txt links to a file outside, c.txt to a folder outside, and d.txt to a name outside that
    // does not exist yet. Writing through any of these would change or create something in
    // "outside".
    symlink(JoinPath(outside, "secret.txt").c_str(), JoinPath(out, "b.txt").c_str());
    symlink(outside.c_str(), JoinPath(out, "c.txt").c_str());
    symlink(JoinPath(outside, "planted.txt").c_str(), JoinPath(out, "d.txt").c_str());

    const std::string packPath = dir.File("book.kvb");
    test::PackBytes pack;
    pack.Int32(4);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        pack.Entry(name, name);
    }
    test::WriteFileBytes(packPath, pack.Bytes());
    UnpackFiles(packPath, out);

    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        const std::string path = JoinPath(out, name);
        struct stat st;
        // lstat, not stat, so each path is examined itself rather than what a link points to;
        // S_ISREG then proves every link was replaced by a regular file.
        ASSERT_EQ(lstat(path.c_str(), &st), 0) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(test::ReadFileBytes(path), name);
    }
    // Only secret.txt remains, so the dangling link d.txt did not create planted.txt.
    EXPECT_EQ(test::FolderNames(outside), std::set<std::string>{"secret.txt"});
    EXPECT_EQ(test::ReadFileBytes(JoinPath(outside, "secret.txt")), "secret");
}

TEST(FilePackTest, ReaderTakesOnlyTheCountedEntries) {
    // One complete entry with no count in front of it, for the cases to place after counts of
    // their own.
    const std::string good = test::PackBytes().Entry("a.txt", "hello").Bytes();
    const struct {
        const char* what;
        std::string pack;
        std::set<std::string> created;
    } cases[] = {
        {"count 0", test::PackBytes().Int32(0).Raw(good).Bytes(), {}},
        {"negative count", test::PackBytes().Int32(-3).Raw(good).Bytes(), {}},
        {"bytes after the last entry",
         test::PackBytes().Int32(1).Raw(good).Raw("\x78\xDA trailing bytes").Bytes(),
         {"a.txt"}},
        {"an entry after the counted ones",
         test::PackBytes().Int32(1).Raw(good).Entry("b", "b").Bytes(),
         {"a.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string out = dir.File("out");
        mkdir(out.c_str(), 0700);
        test::WriteFileBytes(dir.File("p.kvb"), c.pack);
        EXPECT_NO_THROW(UnpackFiles(dir.File("p.kvb"), out));
        EXPECT_EQ(test::FolderNames(out), c.created);
        if (c.created.empty()) {
            // Nothing is created, so not even the folder needs to exist.
            EXPECT_NO_THROW(UnpackFiles(dir.File("p.kvb"), dir.File("missing")));
            EXPECT_FALSE(test::PathExists(dir.File("missing")));
        }
    }
}

TEST(FilePackTest, MissingPackIsAnErrorThatNamesIt) {
    test::TempDir dir;
    try {
        UnpackFiles(dir.File("none.kvb"), dir.Path());
        FAIL() << "no error";
    } catch (const Error& e) {
        // The error names the missing pack's path.
        EXPECT_NE(std::string(e.what()).find(dir.File("none.kvb")), std::string::npos) << e.what();
    }
    // A failed open creates nothing in the target folder.
    EXPECT_TRUE(test::FolderNames(dir.Path()).empty());
}

TEST(FilePackTest, EmptyListWritesNothing) {
    test::TempDir dir;
    // An empty list creates no pack, and below it leaves an existing file with that name
    // untouched.
    PackFiles({}, dir.File("new.kvb"));
    EXPECT_FALSE(test::PathExists(dir.File("new.kvb")));
    test::WriteFileBytes(dir.File("old.kvb"), "old pack");
    PackFiles({}, dir.File("old.kvb"));
    EXPECT_EQ(test::ReadFileBytes(dir.File("old.kvb")), "old pack");
}

TEST(FilePackTest, FailedPackKeepsTheOldPackAndLeavesNoTemporaryFile) {
    const struct {
        const char* what;
        // Makes the input that fails inside folder and returns its path.
        std::string (*make)(const std::string& folder);
        // A piece of text the error message must contain, beside the failing path.
        const char* problem;
    } cases[] = {
        {"a folder where a file should be",
         [](const std::string& f) {
             mkdir(JoinPath(f, "2_Image.jpg").c_str(), 0700);
             return JoinPath(f, "2_Image.jpg");
         },
         "folder"},
        {"a missing file", [](const std::string& f) { return JoinPath(f, "gone.jpg"); },
         "No such file"},
        {"a pipe",
         [](const std::string& f) {
             mkfifo(JoinPath(f, "pipe.jpg").c_str(), 0600);
             return JoinPath(f, "pipe.jpg");
         },
         "not a regular file"},
        {"a name outside Windows-1251",
         [](const std::string& f) {
             test::WriteFileBytes(JoinPath(f, "图.jpg"), "x");
             return JoinPath(f, "图.jpg");
         },
         "Windows-1251"},
        {"a file of 2 GiB",
         [](const std::string& f) {
             const std::string path = JoinPath(f, "huge.jpg");
             test::WriteFileBytes(path, "");
             // truncate makes the file exactly 2^31 bytes, 2 GiB, as a sparse file.
             EXPECT_EQ(truncate(path.c_str(), off_t{1} << 31), 0);  // sparse: no disk used
             return path;
         },
         "2 GiB"},
        // The kernel's files: a recorded size of 0 with data behind it, and data that
        // cannot be read at all.
        {"a file that grows while it is packed",
         [](const std::string&) { return std::string("/proc/self/stat"); }, "grew"},
        {"a file that cannot be read",
         [](const std::string&) { return std::string("/proc/self/mem"); }, "Cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto paths = WriteFiles(dir.File("src"), {{"1_Image.jpg", Noise(300000, 4)}});
        // The bad path comes second, after a file that packs fine, so the failure strikes with
        // part of the pack already written.
        const std::string bad = c.make(dir.File("src"));
        const std::string packFolder = dir.File("books");
        mkdir(packFolder.c_str(), 0700);
        const std::string packPath = JoinPath(packFolder, "book.kvb");
        test::WriteFileBytes(packPath, "the old pack");

        try {
            PackFiles({paths[0], bad}, packPath);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(bad), std::string::npos) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
        // The old contents survive, and the folder holds nothing beside book.kvb, so no temporary
        // file is left behind.
        EXPECT_EQ(test::ReadFileBytes(packPath), "the old pack");
        EXPECT_EQ(test::FolderNames(packFolder), std::set<std::string>{"book.kvb"});
    }
}

// The pack is written on a thread of its own: a disk that fills up there (here: the largest file
// the process may write) is reported as the writing error it is, naming the pack, and the pack
// that was there stays as it was, with no temporary file beside it. In a child process, which
// alone gets the limit.
TEST(FilePackTest, AWriteThatFailsOnTheWritingThreadKeepsTheOldPack) {
    test::TempDir dir;
    Files files;
    // Twelve files of about 500 KB of noise make roughly 6 MB of pack, more than the largest limit
    // below, so every limit is hit.
    for (int i = 0; i < 12; ++i) {
        files.push_back({"IMG_" + std::to_string(i) + ".jpg",
                         Noise(500000 + 1000 * static_cast<size_t>(i), 20 + i)});
    }
    const auto paths = WriteFiles(dir.File("src"), files);
    const std::string packFolder = dir.File("books");
    mkdir(packFolder.c_str(), 0700);
    const std::string packPath = JoinPath(packFolder, "book.kvb");
    test::WriteFileBytes(packPath, "the old pack");

    // A limit of 0 fails on the first byte, 100000 early in the first entry, and 3000000 midway
    // through the files.
    for (const rlim_t room : {rlim_t{0}, rlim_t{100000}, rlim_t{3000000}}) {
        SCOPED_TRACE(room);
        const test::ChildOutcome outcome = test::RunInChild([&](std::string& report) {
            // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of
            // killing the child, so PackFiles gets to report it.
            signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits are both set to room.
            const struct rlimit limit = {room, room};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                // Exit code 2 marks a child that could not set the limit; the exit-code check
                // below then fails with this report.
                report = "no limit";
                return 2;
            }
            try {
                PackFiles(paths, packPath);
                report = "no error";
                return 1;
            } catch (const Error& e) {
                report = e.what();
                return 0;
            }
        });
        EXPECT_EQ(outcome.exitCode, 0) << outcome.report;
        // rfind with position 0 returns 0 only when the message starts with the quoted pack path.
        EXPECT_EQ(outcome.report.rfind("Cannot write \"" + packPath + "\"", 0), 0u)
            << outcome.report;
        // Checked in the parent after the child has exited, so the limit no longer applies here.
        EXPECT_EQ(test::ReadFileBytes(packPath), "the old pack");
        EXPECT_EQ(test::FolderNames(packFolder), std::set<std::string>{"book.kvb"});
    }
}

TEST(FilePackTest, PackingLeavesNoScratchFileInTheCurrentFolder) {
    test::TempDir dir;
    const std::string work = dir.File("work");
    mkdir(work.c_str(), 0700);
    // A file named "tmp" in the current folder, which packing and unpacking must neither use nor
    // replace.
    test::WriteFileBytes(JoinPath(work, "tmp"), "a file of the user");
    const auto paths = WriteFiles(dir.File("src"), {{"a.jpg", Noise(5000, 5)}});
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The current folder is switched so that any scratch file made by relative name would land in
    // work.
    ASSERT_EQ(chdir(work.c_str()), 0);
    PackFiles(paths, dir.File("book.kvb"));
    // Unpacking into src replaces a.jpg with the same bytes, covering unpacking as well as
    // packing.
    UnpackFiles(dir.File("book.kvb"), dir.File("src"));
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(test::FolderNames(work), std::set<std::string>{"tmp"});
    EXPECT_EQ(test::ReadFileBytes(JoinPath(work, "tmp")), "a file of the user");
}

}  // namespace
}  // namespace kn
