// The wall every decode goes through: the helper's limits refuse what a decoder must never do,
// a helper that crashes or hangs costs the one decode it was doing and the next decode works,
// a helper's answer is checked before a byte of it is used, and an ending program stops every
// decode at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "codec/DecodeHelpers.h"
#include "codec/DecodeWire.h"
#include "codec/ImageCodec.h"
#include "codec/MagickCodec.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "tests/codec/CodecFixtures.h"
#include "tests/support/ChildExit.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

// What `kelvonotebook-decoder --check-wall what` printed, or "ended by signal N".
std::string CheckWall(const std::string& what, const std::string& input) {
    const std::string command =
        "'" + DecodeHelperProgram() + "' --check-wall " + what + " 0<>'" + input + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "not run";
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    const int status = pclose(pipe);
    if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128))
        return "ended by signal " +
               std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status) - 128);
    return out.substr(0, out.find('\n'));
}

TEST(DecodeWallTest, TheHelpersLimitsRefuseFilesSocketsProgramsAndProcesses) {
    test::TempDir dir;
    const std::string input = dir.File("input");
    test::WriteFileBytes(input, "");
    const struct {
        const char* what;
        std::string outcome;
    } rows[] = {
        {"open", "open refused"},
        {"create", "create refused"},
        {"write", "write refused"},  // RLIMIT_FSIZE 0: not one byte into a file it holds
        {"socket", "ended by signal " + std::to_string(SIGSYS)},
        {"exec", "ended by signal " + std::to_string(SIGSYS)},
        {"fork", "ended by signal " + std::to_string(SIGSYS)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CheckWall(row.what, input), row.outcome);
    }
    EXPECT_EQ(test::ReadFileBytes(input), "");
    EXPECT_EQ(test::FolderEntries(dir.Path()), std::vector<std::string>{"input"});
}

// A PNG of the base picture: a decode any helper does at once.
std::string BasePng(const test::TempDir& dir) {
    const std::string path = dir.File("base.png");
    std::vector<std::string> args = test::BasePicture();
    args.push_back("PNG:" + path);
    test::Convert(args);
    return path;
}

// The helper that will take the next decode, frozen (SIGSTOP), so that it holds that decode's
// order until it is let go.
pid_t FrozenHelper(const std::string& png) {
    TImageParams params;
    LoadImageFile(png, params);  // a helper is running, and free
    const std::vector<pid_t> helpers = DecodeHelperPids();
    EXPECT_EQ(helpers.size(), 1u);
    const pid_t helper = helpers.empty() ? -1 : helpers.front();
    kill(helper, SIGSTOP);
    return helper;
}

// The file decoded on a thread of its own, returned once its order is with a helper:
// "decoded", or what the decode raised.
std::future<std::string> Decode(const std::string& path) {
    const int sent = DecodeOrdersSent();
    std::future<std::string> decode = std::async(std::launch::async, [path] {
        try {
            TImageParams params;
            LoadImageFile(path, params);
            return std::string("decoded");
        } catch (const Error& e) {
            return std::string(e.what());
        }
    });
    // Until its order is with the helper.
    while (DecodeOrdersSent() == sent &&
           decode.wait_for(std::chrono::milliseconds(5)) == std::future_status::timeout) {
    }
    return decode;
}

// A helper that crashes, or that never answers, ends; the decode it was doing is refused with a
// message naming the file, and the next decode has a new helper.
TEST(DecodeWallTest, AHelperThatCrashesOrHangsCostsOneRefusalAndTheNextDecodeWorks) {
    test::TempDir dir;
    const std::string png = BasePng(dir);
    // The wall's time for this little picture: a second and a moment.
    SetDecodeTimeScale(1e-9);
    const struct {
        const char* what;
        int signal;  // sent to the frozen helper once it holds the order; 0: none
        std::string message;
    } rows[] = {
        {"a crash", SIGSEGV, "\"" + png + "\" is damaged or not a PNG file."},
        {"an abort", SIGABRT, "\"" + png + "\" is damaged or not a PNG file."},
        {"no answer", 0, "\"" + png + "\" took too long to open."},
    };
    int ended = DecodeHelpersEnded();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const pid_t helper = FrozenHelper(png);
        std::future<std::string> decode = Decode(png);
        if (row.signal != 0) {
            // The order waits in the frozen helper's socket; the signal ends it as it goes on.
            kill(helper, row.signal);
            kill(helper, SIGCONT);
        }
        EXPECT_EQ(decode.get(), row.message);
        EXPECT_EQ(DecodeHelpersEnded(), ++ended);
        EXPECT_EQ(kill(helper, 0), -1) << "the helper was waited for";
        TImageParams params;
        EXPECT_EQ(LoadImageFile(png, params).Width(), 12);
    }
    SetDecodeTimeScale(0);
}

// An answer is used only when every picture it names lies within the memory it was given, after
// the table and after the picture before it.
TEST(DecodeWallTest, AnAnswerIsCheckedAgainstItsMemoryBeforeItIsUsed) {
    std::vector<uint8_t> memory(3 * kWirePage, 0);
    const auto answer = [&](std::vector<TWirePicture> pictures, uint64_t used) {
        TWireAnswer a;
        a.Pictures = static_cast<uint32_t>(pictures.size());
        a.UsedBytes = used;
        std::memcpy(memory.data(), pictures.data(), pictures.size() * sizeof(TWirePicture));
        return a;
    };
    const auto picture = [](uint32_t width, uint32_t height, uint32_t channels, uint64_t offset) {
        TWirePicture p;
        p.Width = width;
        p.Height = height;
        p.Channels = channels;
        p.Offset = offset;
        return p;
    };
    const uint64_t first = WireTableBytes(2);
    TWirePicture palette = picture(4, 4, 3, first);
    palette.Colors = 257;
    const struct {
        const char* what;
        std::vector<TWirePicture> pictures;
        uint64_t used;
        bool good;
    } rows[] = {
        {"two pictures, each in its page",
         {picture(32, 32, 3, first), picture(4, 4, 4, first + kWirePage)},
         3 * kWirePage,
         true},
        {"pictures that overlap",
         {picture(32, 32, 3, first), picture(4, 4, 4, first)},
         3 * kWirePage,
         false},
        {"a picture over the table",
         {picture(4, 4, 3, 0), picture(4, 4, 3, first)},
         3 * kWirePage,
         false},
        {"a picture past the memory",
         {picture(64, 64, 4, first), picture(4, 4, 3, first + kWirePage)},
         3 * kWirePage,
         false},
        {"an offset beyond the memory",
         {picture(1, 1, 3, 1ull << 62), picture(1, 1, 3, first)},
         3 * kWirePage,
         false},
        {"rows past the end by the size's overflow",
         {picture(65535, 65535, 4, first), picture(1, 1, 3, first)},
         3 * kWirePage,
         false},
        {"an offset off its page",
         {picture(4, 4, 3, first + 1), picture(4, 4, 3, first + kWirePage)},
         3 * kWirePage,
         false},
        {"two channels",
         {picture(4, 4, 2, first), picture(4, 4, 3, first + kWirePage)},
         3 * kWirePage,
         false},
        {"no pixels",
         {picture(0, 4, 3, first), picture(4, 4, 3, first + kWirePage)},
         3 * kWirePage,
         false},
        {"a palette of 257 colours",
         {palette, picture(4, 4, 3, first + kWirePage)},
         3 * kWirePage,
         false},
        {"used bytes that are not the memory's",
         {picture(4, 4, 3, first), picture(4, 4, 3, first + kWirePage)},
         2 * kWirePage,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const TWireAnswer a = answer(row.pictures, row.used);
        EXPECT_EQ(!CheckWireAnswer(a, memory, 4).has_value(), row.good);
    }
    TWireAnswer many =
        answer({picture(4, 4, 3, first), picture(4, 4, 3, first + kWirePage)}, 3 * kWirePage);
    EXPECT_TRUE(CheckWireAnswer(many, memory, 1).has_value()) << "more pictures than asked for";
    many.Magic = 0;
    EXPECT_TRUE(CheckWireAnswer(many, memory, 4).has_value());
    TWireAnswer status = answer({}, 0);
    status.Status = 9;
    EXPECT_TRUE(CheckWireAnswer(status, memory, 4).has_value());
}

// A decode that runs out of ImageMagick's resources is refused for memory, not called damaged.
TEST(DecodeWallTest, APictureBeyondImageMagicksResourcesIsTooLargeNotDamaged) {
    test::TempDir dir;
    const std::string psd = dir.File("wide.psd");
    test::Convert({"-size", "600x400", "gradient:red-blue", "PSD:" + psd});
    const std::string bytes = test::ReadFileBytes(psd);
    SetMagickDecodeLimits(64 << 10, 3600);
    TDecodeRequest request;
    try {
        DecodeWithMagick(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
            TImageFormat::Psd, "wide.psd", request);
        ADD_FAILURE() << "decoded";
    } catch (const TooLargeToOpen& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind("\"wide.psd\" is too large to open here: it needs ", 0), 0u)
            << e.what();
    }
}

// The program ending stops every decode: the one a frozen helper holds ends at once, and no
// other is started.
TEST(DecodeWallTest, StoppingTheHelpersEndsTheDecodesAtOnce) {
    test::TempDir dir;
    const std::string png = BasePng(dir);
    const pid_t helper = FrozenHelper(png);
    std::future<std::string> decode = Decode(png);
    StopDecodeHelpersFromSignal();
    EXPECT_EQ(decode.get(), "\"" + png + "\" was not opened: the program is ending.");
    StopDecodeHelpers();
    EXPECT_EQ(kill(helper, 0), -1);
    EXPECT_EQ(DecodeHelperPids(), std::vector<pid_t>{});
    TImageParams params;
    EXPECT_THROW(LoadImageFile(png, params), Error);
}

}  // namespace
}  // namespace kn
