// Packing on a pool of threads: the pieces of every entry are compressed on several threads, and
// every entry must still be one ordinary zlib stream that other readers decode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "notebook/FilePack.h"
#include "notebook/PooledDeflater.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

constexpr size_t kPiece = kDeflatePieceSize;

using test::Noise;

// Repetitive text with long matches that reach across piece boundaries.
std::string Text(size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
        text += "photo " + std::to_string(i % 977) + " of the notebook\r\n";
    }
    text.resize(size);
    return text;
}

// The zlib stream of a pack that holds one entry named "a.bin".
std::string OnlyStream(const std::string& pack) {
    const size_t start = 4 + 4 + 5 + 4;
    EXPECT_GT(pack.size(), start);
    return pack.substr(std::min(start, pack.size()));
}

// Restores the normal compression once a test is over.
struct FaultGuard {
    explicit FaultGuard(PieceFault fault) { SetPieceFaultForTesting(fault); }
    ~FaultGuard() { SetPieceFaultForTesting(nullptr); }
    FaultGuard(const FaultGuard&) = delete;
    FaultGuard& operator=(const FaultGuard&) = delete;
};

// Photo-like bytes: runs of noise (the coded data) between runs of text (the metadata), so that
// every piece holds both and matches reach across piece boundaries.
std::string Mixed(size_t size, unsigned seed) {
    std::string bytes;
    for (unsigned run = 0; bytes.size() < size; ++run) {
        const size_t n = std::min<size_t>(300000 + run * 1013, size - bytes.size());
        bytes += run % 2 == 0 ? Noise(n, seed + run) : Text(n);
    }
    return bytes;
}

// pigz's own inflate of a zlib stream: another reader, with its own check of the stream's end.
std::string PigzInflate(const test::TempDir& dir, const std::string& stream) {
    const std::string path = dir.File("stream.zz");
    test::WriteFileBytes(path, stream);
    return test::CommandOutput("pigz -dz -c < '" + path + "'");
}

// One pack of entries at the edges of a piece, photo-sized ones (enough of them to be compressed
// whole, by libdeflate), one past the whole-stream limit (in pieces, by zlib) and many small ones
// between them, all on one pool: each entry is its own zlib stream (0x78 0xDA, its Adler-32) that
// zlib, pigz and our reader decode to exactly its bytes.
TEST(PooledPackTest, EveryEntryInflatesToItsBytesWithZlibAndWithPigz) {
    ASSERT_FALSE(test::CommandOutput("command -v pigz").empty()) << "pigz (make setup installs it)";
    test::TempDir dir;
    const std::string folder = dir.File("files");
    mkdir(folder.c_str(), 0700);
    const size_t sizes[] = {0, 1, kPiece - 1, kPiece, kPiece + 1, 50 * kPiece};
    std::vector<std::pair<std::string, std::string>> files;
    const auto addSmallFiles = [&](int group) {
        for (int j = 0; j < 20; ++j) {
            const size_t size = static_cast<size_t>(j * 97 % 3001);
            files.emplace_back("s" + std::to_string(group) + "_" + std::to_string(j) + ".txt",
                               j % 3 == 0 ? Noise(size, j) : Text(size));
        }
    };
    for (size_t k = 0; k < std::size(sizes); ++k) {
        addSmallFiles(static_cast<int>(k));
        files.emplace_back(std::to_string(k) + "_Image.jpg",
                           Mixed(sizes[k], static_cast<unsigned>(k)));
    }
    for (int j = 0; j < 12; ++j) {
        files.emplace_back(
            "photo" + std::to_string(j) + ".jpg",
            Mixed(kPiece + 1 + static_cast<size_t>(j) * 150001, static_cast<unsigned>(100 + j)));
    }
    addSmallFiles(99);
    std::vector<std::string> paths;
    for (const auto& [name, contents] : files) {
        paths.push_back(JoinPath(folder, name));
        test::WriteFileBytes(paths.back(), contents);
    }

    PackFiles(paths, dir.File("book.kvb"));
    const std::vector<test::PackedEntry> entries =
        test::PackedEntries(test::ReadFileBytes(dir.File("book.kvb")));
    ASSERT_EQ(entries.size(), files.size());
    const std::string out = dir.File("out");
    mkdir(out.c_str(), 0700);
    UnpackFiles(dir.File("book.kvb"), out);
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& [name, contents] = files[i];
        SCOPED_TRACE(name + ", " + std::to_string(contents.size()) + " bytes");
        EXPECT_EQ(entries[i].name, name);
        EXPECT_TRUE(entries[i].contents == contents) << "zlib";
        EXPECT_TRUE(test::IsZlibStreamOf(entries[i].stream, contents));
        EXPECT_TRUE(PigzInflate(dir, entries[i].stream) == contents) << "pigz -dz";
        EXPECT_TRUE(test::ReadFileBytes(JoinPath(out, name)) == contents) << "UnpackFiles";
    }
}

TEST(PooledPackTest, LargeEntriesAreOneZlibStreamThatBothReadersDecode) {
    const struct {
        const char* what;
        size_t size;
    } sizes[] = {
        {"a piece less one byte", kPiece - 1}, {"one piece", kPiece},
        {"a piece and a byte", kPiece + 1},    {"three pieces and 17 bytes", 3 * kPiece + 17},
        {"several MiB", 7 * kPiece + 4321},
    };
    for (const auto& s : sizes) {
        for (const bool compressible : {true, false}) {
            SCOPED_TRACE(std::string(s.what) + (compressible ? ", text" : ", noise"));
            const std::string contents = compressible ? Text(s.size) : Noise(s.size, 7);
            test::TempDir dir;
            test::WriteFileBytes(dir.File("a.bin"), contents);
            PackFiles({dir.File("a.bin")}, dir.File("book.kvb"));
            const std::string pack = test::ReadFileBytes(dir.File("book.kvb"));

            // Plain zlib decodes it whole, its Adler-32 checked, with nothing left over.
            EXPECT_TRUE(test::IsZlibStreamOf(OnlyStream(pack), contents));

            const std::string out = dir.File("out");
            mkdir(out.c_str(), 0700);
            UnpackFiles(dir.File("book.kvb"), out);
            EXPECT_TRUE(test::ReadFileBytes(JoinPath(out, "a.bin")) == contents);
        }
    }
}

TEST(PooledPackTest, EntriesAfterALargeOneStayReadable) {
    test::TempDir dir;
    const std::string big = Text(2 * kPiece + 5);
    const std::string small = Noise(1000, 3);
    test::WriteFileBytes(dir.File("big.txt"), big);
    test::WriteFileBytes(dir.File("small.jpg"), small);
    test::WriteFileBytes(dir.File("empty.txt"), "");
    PackFiles({dir.File("big.txt"), dir.File("small.jpg"), dir.File("empty.txt")},
              dir.File("book.kvb"));
    const auto entries = test::PackEntries(test::ReadFileBytes(dir.File("book.kvb")));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "big.txt");
    EXPECT_TRUE(entries[0].second == big);
    EXPECT_EQ(entries[1].second, small);
    EXPECT_EQ(entries[2].second, "");
}

// Files written only when their turn comes (as the save stages its images): each is written
// just before it is read, in order, and packed whole; a file its writer cannot make stops the
// pack, and the pack's target is not touched.
TEST(PooledPackTest, FilesWrittenJustBeforeTheirTurnArePackedInOrder) {
    test::TempDir dir;
    std::vector<std::string> paths;
    std::vector<std::string> contents;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(dir.File("Image" + std::to_string(i + 1) + ".jpg"));
        contents.push_back(Mixed(i == 2 ? 3 * kPiece + 11 : static_cast<size_t>(i) * 5000,
                                 static_cast<unsigned>(i)));
    }
    std::vector<size_t> prepared;
    PackFiles(paths, dir.File("book.kvb"), [&](size_t i) {
        // Nothing after this file exists yet.
        for (size_t later = i; later < paths.size(); ++later) {
            EXPECT_NE(access(paths[later].c_str(), F_OK), 0) << later;
        }
        prepared.push_back(i);
        test::WriteFileBytes(paths[i], contents[i]);
    });
    EXPECT_EQ(prepared, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    const auto entries = test::PackEntries(test::ReadFileBytes(dir.File("book.kvb")));
    ASSERT_EQ(entries.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(entries[i].first, FileNameOf(paths[i]));
        EXPECT_TRUE(entries[i].second == contents[i]) << i;
    }

    test::WriteFileBytes(dir.File("old.kvb"), "the notebook as it was");
    std::vector<std::string> again;
    for (const std::string& path : paths) {
        again.push_back(path + ".2");
    }
    EXPECT_THROW(PackFiles(again, dir.File("old.kvb"),
                           [&](size_t i) {
                               if (i == 3) {
                                   throw Error("Cannot write the fourth image");
                               }
                               test::WriteFileBytes(again[i], contents[i]);
                           }),
                 Error);
    EXPECT_EQ(test::ReadFileBytes(dir.File("old.kvb")), "the notebook as it was");
    // No temporary file is left beside it.
    std::set<std::string> expected = {"book.kvb", "old.kvb"};
    for (size_t i = 0; i < paths.size(); ++i) {
        expected.insert(FileNameOf(paths[i]));
        if (i < 3) {
            expected.insert(FileNameOf(again[i]));
        }
    }
    EXPECT_EQ(test::FolderNames(dir.Path()), expected);
}

// The file a fault changes while it is packed.
std::string g_changing;
// Enough pieces that the reader cannot have reached the end while the first is held back.
size_t ManyPieces() {
    return 2 * std::max(1u, std::thread::hardware_concurrency()) + 4;
}

TEST(PooledPackTest, AFileThatChangesItsLengthWhilePackedIsRefused) {
    const struct {
        const char* what;
        PieceFault change;
        const char* problem;
    } cases[] = {
        {"shrinks",
         [](size_t index) {
             if (index == 0) {
                 EXPECT_EQ(truncate(g_changing.c_str(), kPiece), 0);
             }
         },
         "shorter"},
        {"grows",
         [](size_t index) {
             if (index == 0) {
                 EXPECT_EQ(truncate(g_changing.c_str(), (ManyPieces() + 3) * kPiece), 0);
             }
         },
         "grew"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        g_changing = dir.File("a.bin");
        test::WriteFileBytes(g_changing, Text(ManyPieces() * kPiece));
        test::WriteFileBytes(dir.File("book.kvb"), "the old pack");
        FaultGuard guard(c.change);
        try {
            PackFiles({g_changing}, dir.File("book.kvb"));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(g_changing), std::string::npos) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
        EXPECT_EQ(test::ReadFileBytes(dir.File("book.kvb")), "the old pack");
    }
}

TEST(PooledPackTest, AFailedPieceIsAnErrorAndKeepsTheOldPack) {
    const PieceFault faults[] = {
        [](size_t index) {
            if (index == 0) {
                throw std::runtime_error("injected failure");
            }
        },
        [](size_t index) {
            if (index == 2) {
                throw std::runtime_error("injected failure");
            }
        },
    };
    for (const PieceFault fault : faults) {
        test::TempDir dir;
        test::WriteFileBytes(dir.File("a.bin"), Noise(4 * kPiece, 9));
        const std::string packFolder = dir.File("books");
        mkdir(packFolder.c_str(), 0700);
        const std::string packPath = JoinPath(packFolder, "book.kvb");
        test::WriteFileBytes(packPath, "the old pack");
        FaultGuard guard(fault);
        try {
            PackFiles({dir.File("a.bin")}, packPath);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(dir.File("a.bin")), std::string::npos) << message;
            EXPECT_NE(message.find("injected failure"), std::string::npos) << message;
        }
        EXPECT_EQ(test::ReadFileBytes(packPath), "the old pack");
        EXPECT_EQ(test::FolderNames(packFolder), std::set<std::string>{"book.kvb"});
    }
}

// The streams of one pool, each handed over whole or in pieces, as they were given.
struct GivenStream {
    std::string contents;
    bool whole;
};

// A head no compressed stream holds by chance.
std::string Head(size_t index) {
    return "\n[head of stream " + std::to_string(index) + " of the pool]\n";
}

// What the pool writes for the streams, each after its head.
std::string PoolOutput(const std::vector<GivenStream>& streams, unsigned threads,
                       PooledDeflater::Writer writer = PooledDeflater::Writer::Caller) {
    std::string out;
    PooledDeflater deflater(
        [&out](const unsigned char* data, size_t n) {
            out.append(reinterpret_cast<const char*>(data), n);
        },
        threads, writer);
    for (size_t i = 0; i < streams.size(); ++i) {
        const std::string& contents = streams[i].contents;
        deflater.BeginStream(Head(i));
        const size_t step = streams[i].whole ? std::max<size_t>(contents.size(), 1) : kPiece;
        size_t at = 0;
        do {
            const size_t n = std::min(step, contents.size() - at);
            std::vector<unsigned char> piece = deflater.TakeBuffer();
            piece.assign(contents.begin() + at, contents.begin() + at + n);
            at += n;
            deflater.Add(std::move(piece), at == contents.size());
        } while (at < contents.size());
    }
    deflater.Finish();
    return out;
}

// The compressor on its own, with any number of workers and written on the caller's thread or
// on its own, gives the same streams: whole ones (libdeflate) of every size up to the limit,
// batched small ones and ones in pieces (zlib), each one zlib stream of its bytes after its
// head, in the order given.
TEST(PooledPackTest, TheStreamsDoNotDependOnTheNumberOfWorkers) {
    const std::vector<GivenStream> streams = {
        {Text(5 * kPiece + 99), false},
        {"", true},
        {Text(3000), true},
        {Noise(kPiece, 1), true},
        {Mixed(3 * kPiece + 7, 2), true},
        {Noise(200, 3), true},
        {Mixed(2 * kPiece, 4), false},
        {Mixed(kWholeStreamLimit, 5), true},
        {Text(kPiece + 1), true},
    };
    std::string first;
    const struct {
        unsigned threads;
        PooledDeflater::Writer writer;
    } pools[] = {
        {1, PooledDeflater::Writer::Caller},    {2, PooledDeflater::Writer::Caller},
        {5, PooledDeflater::Writer::Caller},    {1, PooledDeflater::Writer::OwnThread},
        {5, PooledDeflater::Writer::OwnThread},
    };
    for (const auto& pool : pools) {
        SCOPED_TRACE(pool.threads);
        SCOPED_TRACE(pool.writer == PooledDeflater::Writer::OwnThread ? "own writer" : "caller");
        const std::string out = PoolOutput(streams, pool.threads, pool.writer);
        if (first.empty()) {
            first = out;
        }
        EXPECT_TRUE(out == first);
        size_t at = 0;
        for (size_t i = 0; i < streams.size(); ++i) {
            SCOPED_TRACE(i);
            const std::string head = Head(i);
            ASSERT_EQ(out.compare(at, head.size(), head), 0);
            at += head.size();
            const size_t next = i + 1 < streams.size() ? out.find(Head(i + 1), at) : out.size();
            ASSERT_NE(next, std::string::npos);
            EXPECT_TRUE(test::IsZlibStreamOf(std::string_view(out).substr(at, next - at),
                                             streams[i].contents));
            at = next;
        }
    }
}

// Streams larger than a piece handed over whole are held in memory: with the one the caller reads
// next, no more than one per worker (two with a single worker, so that it has the next at hand).
TEST(PooledPackTest, AtMostOneLargeWholeStreamPerWorkerIsHeld) {
    const std::string contents = Text(kPiece + 4096);
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        size_t written = 0;
        size_t mostHeld = 0;
        PooledDeflater deflater(
            [&written](const unsigned char* data, size_t n) { written += n == 1 && *data == '#'; },
            threads);
        for (size_t i = 0; i < 6 * threads + 4; ++i) {
            deflater.BeginStream("#");
            std::vector<unsigned char> whole(contents.begin(), contents.end());
            deflater.Add(std::move(whole), true);
            mostHeld = std::max(mostHeld, i + 1 - written);
        }
        deflater.Finish();
        EXPECT_EQ(written, 6 * threads + 4);
        EXPECT_LE(mostHeld, std::max(1u, threads - 1));
    }
}

// A sink that fails (a full disk) stops the pool: what it raised reaches the caller as it is, from
// the call that hands over the next stream or from Finish, whichever thread writes, and nothing
// is written after it.
TEST(PooledPackTest, AnErrorOfTheSinkReachesTheCallerAsItIs) {
    const std::string contents = Mixed(kPiece + 4096, 7);
    for (const auto writer : {PooledDeflater::Writer::Caller, PooledDeflater::Writer::OwnThread}) {
        for (const size_t failing : {size_t{0}, size_t{5}, size_t{40}}) {
            SCOPED_TRACE(failing);
            SCOPED_TRACE(writer == PooledDeflater::Writer::OwnThread ? "own writer" : "caller");
            size_t calls = 0;
            size_t callsAfter = 0;
            bool failed = false;
            std::string raised;
            {
                PooledDeflater deflater(
                    [&](const unsigned char*, size_t) {
                        if (failed) {
                            ++callsAfter;
                        }
                        if (calls++ == failing) {
                            failed = true;
                            ThrowSystemError("Cannot write", "/books/book.kvb", ENOSPC);
                        }
                    },
                    3, writer);
                try {
                    for (size_t i = 0; i < 30; ++i) {
                        deflater.BeginStream(Head(i));
                        std::vector<unsigned char> bytes = deflater.TakeBuffer(contents.size());
                        bytes.assign(contents.begin(), contents.end());
                        deflater.Add(std::move(bytes), true);
                    }
                    deflater.Finish();
                    ADD_FAILURE() << "no error";
                } catch (const PooledDeflater::Failure& e) {
                    ADD_FAILURE() << "taken for a failed compression: " << e.what();
                } catch (const Error& e) {
                    raised = e.what();
                }
            }
            EXPECT_EQ(raised.rfind("Cannot write \"/books/book.kvb\"", 0), 0u) << raised;
            EXPECT_EQ(callsAfter, 0u);
        }
    }
}

TEST(PooledPackTest, AWholeStreamPastTheLimitOrAPieceTooLargeIsRefused) {
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        PooledDeflater deflater([](const unsigned char*, size_t) {}, 2);
        deflater.BeginStream({});
        std::vector<unsigned char> bytes((whole ? kWholeStreamLimit : kPiece) + 1, 'x');
        EXPECT_THROW(deflater.Add(std::move(bytes), whole), PooledDeflater::Failure);
    }
}

// The one choice of engine: whole (libdeflate) for an entry of one piece, and for one up to the
// limit when the pack holds large entries for at least half the workers; in pieces (zlib)
// otherwise, a lone large entry among them.
TEST(PooledPackTest, EntriesAreCompressedWholeWhenThereAreEnoughOfThemForTheWorkers) {
    constexpr auto kLimit = static_cast<int64_t>(kWholeStreamLimit);
    constexpr auto kOnePiece = static_cast<int64_t>(kPiece);
    const struct {
        int64_t size;
        size_t largeEntries;
        unsigned threads;
        bool whole;
    } cases[] = {
        {0, 0, 8, true},
        {kOnePiece, 1, 8, true},
        {kOnePiece + 1, 1, 8, false},
        {kOnePiece + 1, 3, 8, false},
        {kOnePiece + 1, 4, 8, true},
        {5 << 20, 100, 8, true},
        {kLimit, 100, 8, true},
        {kLimit + 1, 100, 8, false},
        {5 << 20, 1, 2, true},
        {5 << 20, 1, 1, true},
        {5 << 20, 7, 16, false},
        {5 << 20, 8, 16, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, " + std::to_string(c.largeEntries) +
                     " large entries, " + std::to_string(c.threads) + " threads");
        EXPECT_EQ(DeflatesWhole(c.size, c.largeEntries, c.threads), c.whole);
    }
}

}  // namespace
}  // namespace kn
