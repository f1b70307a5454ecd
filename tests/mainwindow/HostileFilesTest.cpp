// Files made to hurt the editor, each added or opened by a headless editor in a child process of
// its own with the decode budget at 512 MB: the editor ends normally, its own peak memory stays
// below 1 GB, it writes nothing to the cache beyond the files' copies and nothing at all to the
// temporary folder (its decode helpers' included), and it says what came of each file, naming
// it. A decoder that passes its limits costs its helper, never the editor. The time each took is
// printed; the benchmarks weigh times.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/FileIo.h"
#include "tests/codec/HostileImages.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/notebook/NotebookBytes.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace kn {
namespace {

namespace fs = std::filesystem;

constexpr double kPeakLimitMb = 1024;

uint64_t BytesUnder(const std::string& folder) {
    uint64_t bytes = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError))
            bytes += it->file_size(sizeError);
    }
    return bytes;
}

struct DriverRun {
    int exitCode = -1;  // 128 + the signal when one ended it
    std::string output;
    uint64_t mostCacheBytes = 0;  // the most the cache held while it ran
    uint64_t mostTemporaryBytes = 0;
    double seconds = 0;

    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("message: ", 0) == 0)
                messages.push_back(line.substr(9));
        }
        return messages;
    }
    long Number(const std::string& key) const {
        const size_t at = output.find(key + ": ");
        return at == std::string::npos ? -1 : std::stol(output.substr(at + key.size() + 2));
    }
};

// Runs the driver with the budget at 512 MB, the cache and the temporary folder in `work`,
// watching what the two folders hold while it runs.
DriverRun RunDriver(const std::string& work, const std::vector<std::string>& arguments) {
    const std::string cache = work + "/cache";
    const std::string temporary = work + "/tmp";
    fs::create_directories(cache);
    fs::create_directories(temporary);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const char* key :
             {"HOME=", "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=", "TMPDIR=", "KN_DECODE_BUDGET_MB="})
            replaced = replaced || entry.rfind(key, 0) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    // A session's runtime folder of its own, so that Qt makes none in the temporary folder.
    const std::string runtime = work + "/runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    for (const std::string& set :
         {"HOME=" + work, "XDG_CACHE_HOME=" + cache, "XDG_RUNTIME_DIR=" + runtime,
          "TMPDIR=" + temporary, std::string("KN_DECODE_BUDGET_MB=512")})
        env.push_back(set);
    std::vector<std::string> argv{KN_HOSTILE_DRIVER};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argvPointers, envPointers;
    for (std::string& a : argv)
        argvPointers.push_back(a.data());
    argvPointers.push_back(nullptr);
    for (std::string& e : env)
        envPointers.push_back(e.data());
    envPointers.push_back(nullptr);

    int out[2];
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    DriverRun run;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argvPointers[0], &actions, nullptr, argvPointers.data(),
                                    envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    for (bool open = true; open;) {
        pollfd wait{out[0], POLLIN, 0};
        if (poll(&wait, 1, 20) > 0) {
            char buffer[4096];
            const ssize_t n = ReadSome(out[0], buffer, sizeof buffer);
            if (n > 0)
                run.output.append(buffer, static_cast<size_t>(n));
            open = n > 0;
        }
        run.mostCacheBytes = std::max(run.mostCacheBytes, BytesUnder(cache));
        run.mostTemporaryBytes = std::max(run.mostTemporaryBytes, BytesUnder(temporary));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // What is left once it ended: nothing of the decode helpers' folder.
    EXPECT_EQ(test::FolderEntries(temporary), std::vector<std::string>{});
    return run;
}

struct Row {
    const char* what;
    const char* file;  // its name, in every message about it
    std::function<std::string()> bytes;
    bool open;         // Open Notebook, else Add Image(s)
    int images;        // added or opened; -1: any
    const char* said;  // a message holds this ("" : no message)
};

TEST(HostileFilesTest, EachFileCostsARefusalOrItsPicturesNeverTheEditor) {
    const std::string emf = [] {
        test::TempDir dir;
        const std::string path = dir.File("huge.emf");
        EXPECT_EQ(
            test::CommandOutput(std::string(KN_MAKE_METAFILE) + " emf '" + path + "' 13999 13999"),
            "");
        return test::ReadFileBytes(path);
    }();
    const std::string stray = test::JpegWithStrayStart(14000);
    const Row rows[] = {
        {"a 16 x 16 PNG carrying a gigabyte of deflated text", "texts.png",
         [] { return test::PngWithTexts(1000, size_t{1} << 20); }, false, -1, ""},
        // The probe walks past the stray bytes as libjpeg does and finds the frame's claim.
        {"a JPEG claiming 14000 x 14000 behind two stray bytes", "stray.jpg", [&] { return stray; },
         false, 0, "stray.jpg\": the file is damaged (it claims 14000 x 14000 pixels"},
        {"a GIF of 60,000 frames", "frames.gif", [] { return test::AnimatedGif(16, 60000); }, false,
         1000, "frames.gif\" holds 60000 pictures: the first 1000 were added, 59000 left out."},
        {"a metafile declaring 13999 x 13999", "huge.emf", [&] { return emf; }, false, 0,
         "huge.emf\" is too large to open here: it needs "},
        {"a JPEG 2000 code stream declaring 8000 x 8000", "flat.j2k",
         [] { return test::Jpeg2000(8000, 8000); }, false, 0,
         "flat.j2k\" is too large to open here: it needs "},
        {"a notebook of eight copies of a progressive JPEG at the scan limit", "copies.kvb",
         [] {
             const std::string jpeg = test::ProgressiveAtScanLimit(4000, 80000);
             return test::NotebookOf(std::vector<std::string>(8, jpeg));
         },
         true, 8, ""},
        {"a notebook of eight progressive pictures whose coefficients pass the budget",
         "claims.kvb",
         [] {
             const std::string jpeg = test::ProgressiveClaiming(14000, 650000);
             return test::NotebookOf(std::vector<std::string>(8, jpeg));
         },
         true, 0,
         "Cannot open notebook \"claims.kvb\": image 1 is too large to open here: it needs "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::TempDir work;
        const std::string path = work.File(row.file);
        const std::string bytes = row.bytes();
        test::WriteFileBytes(path, bytes);
        const DriverRun run = RunDriver(work.Path(), {row.open ? "open" : "add", path});
        const std::vector<std::string> messages = run.Messages();
        std::printf("%-72s %6.2f s, %5ld MB, cache %.1f MB, TMPDIR %llu bytes, %ld helpers ended\n",
                    row.what, run.seconds, run.Number("peak-kb") / 1024, run.mostCacheBytes / 1e6,
                    static_cast<unsigned long long>(run.mostTemporaryBytes),
                    run.Number("helpers-ended"));
        for (const std::string& message : messages)
            std::printf("    %s\n", message.c_str());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_GT(run.Number("peak-kb"), 0);
        EXPECT_LT(run.Number("peak-kb") / 1024.0, kPeakLimitMb);
        EXPECT_EQ(run.mostTemporaryBytes, 0u);
        // The cache holds the copy of the file added, or what the notebook unpacks to; a
        // decoder's scratch never lands there.
        EXPECT_LE(run.mostCacheBytes, row.open ? uint64_t{64} << 20 : bytes.size() + 4096);
        if (row.images >= 0)
            EXPECT_EQ(run.Number("images"), row.images) << run.output;
        if (*row.said == '\0') {
            for (const std::string& message : messages)
                EXPECT_NE(message.find(row.file), std::string::npos) << message;
        } else {
            ASSERT_FALSE(messages.empty()) << run.output;
            EXPECT_NE(messages.front().find(row.said), std::string::npos) << messages.front();
        }
    }
}

}  // namespace
}  // namespace kn
