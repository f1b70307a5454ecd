// Packing files of one compression piece and more: such entries are compressed on several
// threads and must still be one ordinary zlib stream each.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "notebook/ChunkedDeflater.h"
#include "notebook/FilePack.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

// The compressor's piece size; the sizes below are chosen around multiples of it.
constexpr size_t kPiece = kDeflatePieceSize;

std::string Noise(size_t size, unsigned seed) {
    // A fixed seed gives the same incompressible bytes on every run; each char keeps the low byte
    // of the generator's output.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

// Repetitive text with long matches that reach across piece boundaries.
std::string Text(size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
        // The counter wraps at 977, so lines repeat and give long matches, and resize cuts the
        // last line mid-way to the exact size.
        text += "photo " + std::to_string(i % 977) + " of the notebook\r\n";
    }
    text.resize(size);
    return text;
}

// The zlib stream of a pack that holds one entry named "a.bin".
std::string OnlyStream(const std::string& pack) {
    // The bytes before the stream in such a pack; the 5 matches the length of "a.bin", so another
    // name would move the start.
    const size_t start = 4 + 4 + 5 + 4;
    EXPECT_GT(pack.size(), start);
    // The min keeps substr from throwing when the pack is too short; the checks then fail on an
    // empty stream.
    return pack.substr(std::min(start, pack.size()));
}

// Restores the normal compression once a test is over.
struct FaultGuard {
    // Installs the fault for the guard's lifetime; copying is deleted so the reset runs only once.
    explicit FaultGuard(PieceFault fault) { SetPieceFaultForTesting(fault); }
    ~FaultGuard() { SetPieceFaultForTesting(nullptr); }
    FaultGuard(const FaultGuard&) = delete;
    FaultGuard& operator=(const FaultGuard&) = delete;
};

TEST(ChunkedPackTest, LargeEntriesAreOneZlibStreamThatBothReadersDecode) {
    // The sizes straddle one piece and several, so the final piece is full, short, or a single
    // byte.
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

            const std::string stream = OnlyStream(pack);
            // Every stream begins with the same two-byte zlib header, whichever path compressed
            // it.
            EXPECT_EQ(stream.substr(0, 2), "\x78\xDA");
            // Below one piece the output must equal a one-shot compression of the contents; larger
            // entries may differ while still decoding.
            if (s.size < kPiece) {
                EXPECT_EQ(stream, test::ZlibCompress(contents));
            }
            // Plain zlib decodes it whole, its Adler-32 checked, with nothing left over.
            std::string plain(s.size + 1, '\0');
            uLongf plainSize = plain.size();
            uLong used = stream.size();
            ASSERT_EQ(uncompress2(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
                                  reinterpret_cast<const Bytef*>(stream.data()), &used),
                      Z_OK);
            // uncompress2 sets used to the input consumed; equality proves that no bytes follow
            // the stream.
            EXPECT_EQ(used, stream.size());
            plain.resize(plainSize);
            // EXPECT_TRUE keeps a failure from printing both multi-MiB strings.
            EXPECT_TRUE(plain == contents);

            const std::string out = dir.File("out");
            mkdir(out.c_str(), 0700);
            UnpackFiles(dir.File("book.kvb"), out);
            EXPECT_TRUE(test::ReadFileBytes(JoinPath(out, "a.bin")) == contents);
        }
    }
}

TEST(ChunkedPackTest, EntriesAfterALargeOneStayReadable) {
    test::TempDir dir;
    // Two pieces and 5 bytes, followed by a noise file and an empty file, so entries after a
    // chunked one are checked.
    const std::string big = Text(2 * kPiece + 5);
    const std::string small = Noise(1000, 3);
    test::WriteFileBytes(dir.File("big.txt"), big);
    test::WriteFileBytes(dir.File("small.jpg"), small);
    test::WriteFileBytes(dir.File("empty.txt"), "");
    PackFiles({dir.File("big.txt"), dir.File("small.jpg"), dir.File("empty.txt")},
              dir.File("book.kvb"));
    // PackEntries yields name and contents pairs in pack order.
    const auto entries = test::PackEntries(test::ReadFileBytes(dir.File("book.kvb")));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "big.txt");
    EXPECT_TRUE(entries[0].second == big);
    EXPECT_EQ(entries[1].second, small);
    EXPECT_EQ(entries[2].second, "");
}

// The file a fault changes while it is packed.
std::string g_changing;
// Enough pieces that the reader cannot have reached the end while the first is held back.
size_t ManyPieces() {
    // At least 1 thread is assumed because hardware_concurrency may report 0; with 8 threads this
    // gives 2 × 8 + 4 = 20 pieces.
    return 2 * std::max(1u, std::thread::hardware_concurrency()) + 4;
}

TEST(ChunkedPackTest, AFileThatChangesItsLengthWhilePackedIsRefused) {
    const struct {
        const char* what;
        PieceFault change;
        const char* problem;
    } cases[] = {
        {"shrinks",
         [](size_t index) {
             // At the first piece, the file is cut to one piece long.
             if (index == 0) {
                 EXPECT_EQ(truncate(g_changing.c_str(), kPiece), 0);
             }
         },
         "shorter"},
        {"grows",
         [](size_t index) {
             // At the first piece, the file is extended to 3 pieces beyond its written length.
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
        // A pack already at the target path, which the failed packing must leave as it was.
        test::WriteFileBytes(dir.File("book.kvb"), "the old pack");
        FaultGuard guard(c.change);
        try {
            PackFiles({g_changing}, dir.File("book.kvb"));
            // Reached only if PackFiles returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string message = e.what();
            // The error names the file and says whether it got shorter or grew.
            EXPECT_NE(message.find(g_changing), std::string::npos) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
        EXPECT_EQ(test::ReadFileBytes(dir.File("book.kvb")), "the old pack");
    }
}

TEST(ChunkedPackTest, AFailedPieceIsAnErrorAndKeepsTheOldPack) {
    // One fault fails the first piece and the other the third, so failure is tried both at the
    // start and in the middle.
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
        // The pack lives in a folder of its own so that any file left next to it would show up.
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
        // Nothing but the old pack remains in the folder after the failure.
        EXPECT_EQ(test::FolderNames(packFolder), std::set<std::string>{"book.kvb"});
    }
}

// The compressor on its own, with any number of workers, gives the same stream.
TEST(ChunkedPackTest, TheStreamDoesNotDependOnTheNumberOfWorkers) {
    // Five pieces and 99 bytes: six Adds, the last of them a short piece marked as the end.
    const std::string contents = Text(5 * kPiece + 99);
    std::string first;
    for (const unsigned threads : {1u, 2u, 5u}) {
        SCOPED_TRACE(threads);
        std::string stream;
        {
            ChunkedDeflater deflater(
                [&stream](const unsigned char* data, size_t n) {
                    stream.append(reinterpret_cast<const char*>(data), n);
                },
                threads);
            for (size_t at = 0; at < contents.size(); at += kPiece) {
                const size_t n = std::min(kPiece, contents.size() - at);
                // Each piece is filled into a buffer taken from the deflater and handed back to it
                // by move.
                std::vector<unsigned char> piece = deflater.TakeBuffer();
                piece.assign(contents.begin() + at, contents.begin() + at + n);
                deflater.Add(std::move(piece), at + n == contents.size());
            }
        }
        // The stream from the first worker count is the reference that the others must equal byte
        // for byte.
        if (first.empty()) {
            first = stream;
        }
        EXPECT_TRUE(stream == first);
        std::string plain(contents.size(), '\0');
        uLongf plainSize = plain.size();
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
                             reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
                  Z_OK);
        EXPECT_TRUE(plain == contents);
    }
}

}  // namespace
}  // namespace kn
