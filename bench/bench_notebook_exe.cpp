// Joining a notebook executable and starting one (the stub writing the notebook and the viewer
// out), next to a plain copy of the same bytes, the medians of rounds taken in turns, and the
// peak memory of the join. Prints its figures; goals: each at most 1.2 x the plain copy, peak
// memory of joining a 200 MB notebook under 16 MB.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/ChildMeasure.h"
#include "bench/support/Figures.h"
#include "notebook/NotebookExe.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"

extern char** environ;

namespace {

constexpr size_t kNotebookSize = 200u << 20;
constexpr size_t kViewerSize = 20u << 20;

void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

void WriteNoise(const std::string& path, size_t size, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        Fail(path.c_str());
    std::vector<unsigned char> chunk(1u << 20);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t done = 0; done < size; done += chunk.size()) {
        for (auto& byte : chunk) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            byte = static_cast<unsigned char>(state >> 24);
        }
        const size_t n = std::min(chunk.size(), size - done);
        if (write(fd, chunk.data(), n) != static_cast<ssize_t>(n))
            Fail(path.c_str());
    }
    close(fd);
}

// The same bytes through the same kind of buffer; synced when the measured work syncs too (the
// join's output is, the stub's temporary files are not).
void PlainCopy(const std::vector<std::string>& from, const std::string& to, bool sync) {
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(64 * 1024);
    for (const std::string& path : from) {
        const int in = open(path.c_str(), O_RDONLY);
        ssize_t n;
        while ((n = read(in, buffer.data(), buffer.size())) > 0) {
            if (write(out, buffer.data(), static_cast<size_t>(n)) != n)
                Fail(to.c_str());
        }
        close(in);
    }
    if (sync)
        fsync(out);
    close(out);
}

void RunProgram(const std::string& program, const std::string& cacheHome) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("XDG_CACHE_HOME=", 0) != 0)
            env.emplace_back(*e);
    }
    env.push_back("XDG_CACHE_HOME=" + cacheHome);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string argv0 = program;
    char* argv[] = {argv0.data(), nullptr};
    pid_t pid;
    int status = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the notebook executable failed\n");
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The work folder must let programs run; the build tree does.
    std::string folder = kn::JoinPath(kn::FolderOf(argv[0]), "kn-bench-exe-XXXXXX");
    if (!mkdtemp(folder.data()))
        Fail("mkdtemp");
    const std::string stub = KN_STUB_PROGRAM;
    // The viewer's runtime pack built beside the stub; the runs below unpack it once.
    const std::string runtime = kn::JoinPath(kn::FolderOf(stub), "Kelvo_Notebook_Runtime.pack");
    const std::string kvt = kn::JoinPath(folder, "CompNotebook.kvt");
    // A viewer that ends at once, padded to a realistic size behind its script.
    const std::string viewer = kn::JoinPath(folder, "viewer");
    WriteNoise(kvt, kNotebookSize, 0644);
    {
        const std::string script = "#!/bin/sh\nexit 0\n";
        const int fd = open(viewer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
        if (fd < 0 ||
            write(fd, script.data(), script.size()) != static_cast<ssize_t>(script.size()))
            Fail(viewer.c_str());
        close(fd);
        WriteNoise(viewer + ".pad", kViewerSize, 0644);
    }
    const std::string exe = kn::JoinPath(folder, "notebook.exe");
    const std::string copy = kn::JoinPath(folder, "copy");
    const std::string cacheHome = kn::JoinPath(folder, "cache");

    const double joinPeak = kn::bench::ChildPeakMb(
        [&] { kn::JoinNotebookExe(stub, kvt, viewer + ".pad", runtime, exe); });
    const double idlePeak = kn::bench::ChildPeakMb([] {});
    // Taking turns, each writing a new file: replacing a file costs the freeing of its blocks,
    // which would fall on whichever run found an earlier output in place.
    const kn::bench::Rounds joining = kn::bench::TakeTurns(
        {{[&] { kn::JoinNotebookExe(stub, kvt, viewer + ".pad", runtime, exe); },
          [&] { unlink(exe.c_str()); }},
         {[&] {
              PlainCopy({stub, kvt, viewer + ".pad", runtime}, copy, true);
          },
          [&] { unlink(copy.c_str()); }}});

    // A runnable executable of the same size: the script viewer, padded inside the notebook.
    kn::JoinNotebookExe(stub, kvt, viewer, runtime, exe);
    const kn::bench::Rounds starting =
        kn::bench::TakeTurns({{[&] { RunProgram(exe, cacheHome); }}, {[&] {
                                  PlainCopy({kvt, viewer}, copy, false);
                              }}});

    const double mb = (kNotebookSize + kViewerSize) / 1048576.0;
    std::printf("a notebook executable of %.0f MB\n", mb);
    kn::bench::ReportRatio(
        {.what = "join a 220 MB executable", .peerName = "plain copy", .goalRatio = 1.2}, joining);
    kn::bench::ReportLimit("peak memory of the join", joinPeak, 16, "MB");
    std::printf("    (an idle child %.1f MB)\n", idlePeak);
    // The notebook and the viewer written out and run, the folders removed.
    kn::bench::ReportRatio({.what = "start a 200 MB notebook executable",
                            .peerName = "plain copy of its parts",
                            .goalRatio = 1.2},
                           starting);
    kn::RemoveTree(folder);
    return 0;
}
