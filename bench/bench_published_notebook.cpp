// A published notebook carries its viewer's runtime. Measured here: the size of the executable
// of 5 and of 100 camera photos with and without the runtime (goal: the runtime adds at most
// 30 MB); the first start of a 100-photo executable, which unpacks the runtime, and the second,
// which reuses it, against a start without a runtime as the stub made it before: the notebook and
// the viewer written out and the viewer run on the system's libraries (goals: the second start
// at most 1.2 x that, the first at most 2 s more; the medians of rounds of the three starts in
// turns, in the table of our figures against ourselves). A start ends when the viewer has loaded
// every image. Then what each file of the runtime costs in the pack (each compressed alone at the
// pack's level, so the figures add up to a little more than the pack).
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zstd.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/CameraPhotos.h"
#include "bench/support/Figures.h"
#include "editor/EditorProgram.h"
#include "notebook/NotebookExeNames.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(folder, error))
        names.push_back(e.path().filename().string());
    return names;
}

// Whether the viewer has loaded a notebook of `images` pictures: the notebook's folder is gone
// and its image store holds them all.
bool Loaded(const std::string& cacheRoot, int images) {
    std::string store;
    for (const std::string& name : Entries(cacheRoot)) {
        if (StartsWith(name, std::string(kn::kNotebookTempPrefix) + "."))
            return false;
        if (StartsWith(name, "images."))
            store = name;
    }
    if (store.empty())
        return false;
    int count = 0;
    for (const std::string& name : Entries(kn::JoinPath(cacheRoot, store)))
        count += name.size() > 4 && name.substr(name.size() - 4) == ".img";
    return count == images;
}

// The started programs' messages, shown when one fails.
std::string& ErrorsPath() {
    static std::string path;
    return path;
}

pid_t Spawn(const std::string& program, const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, ErrorsPath().c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        std::perror(program.c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Seconds from the start of a program until the viewer has loaded the notebook; the program is
// then ended.
double TimeToLoaded(const std::function<pid_t()>& start, const std::string& cacheRoot, int images) {
    const auto begin = Clock::now();
    const pid_t pid = start();
    while (!Loaded(cacheRoot, images)) {
        if (Clock::now() - begin > std::chrono::seconds(120)) {
            std::ifstream errors(ErrorsPath());
            std::fprintf(stderr, "the viewer did not load the notebook:\n%s\n",
                         std::string((std::istreambuf_iterator<char>(errors)),
                                     std::istreambuf_iterator<char>())
                             .c_str());
            for (const std::string& name : Entries(cacheRoot))
                std::fprintf(stderr, "  %s: %zu entries\n", name.c_str(),
                             Entries(kn::JoinPath(cacheRoot, name)).size());
            kill(pid, SIGKILL);
            std::exit(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    return seconds;
}

void CopyFile(const std::string& from, const std::string& to, std::filesystem::perms mode) {
    std::filesystem::copy_file(from, to);
    std::filesystem::permissions(to, mode);
}

// The runtime's files and their sources, from the list beside the pack.
std::vector<std::pair<std::string, std::string>> RuntimeFiles(const std::string& list) {
    std::vector<std::pair<std::string, std::string>> files;
    std::ifstream in(list);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, source;
        std::getline(fields, name, '\t');
        std::getline(fields, source, '\t');
        files.emplace_back(name, source);
    }
    return files;
}

void ReportRuntimeCosts(const std::string& list, uint64_t packSize) {
    const auto files = RuntimeFiles(list);
    std::vector<std::pair<uint64_t, uint64_t>> sizes(files.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, kn::bench::BenchThreads()); ++t) {
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < files.size();) {
                std::ifstream in(files[i].second, std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
                std::string packed(ZSTD_compressBound(bytes.size()), '\0');
                const size_t n =
                    ZSTD_compress(packed.data(), packed.size(), bytes.data(), bytes.size(), 19);
                sizes[i] = {bytes.size(), ZSTD_isError(n) ? bytes.size() : n};
            }
        });
    }
    for (auto& w : workers)
        w.join();
    std::vector<size_t> order(files.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return sizes[a].second > sizes[b].second; });
    uint64_t raw = 0, packed = 0;
    for (const auto& s : sizes) {
        raw += s.first;
        packed += s.second;
    }
    std::printf("the runtime: %zu files, %.1f MB, pack %.1f MB (each file alone: %.1f MB)\n",
                files.size(), kn::bench::Megabytes(raw), kn::bench::Megabytes(packSize),
                kn::bench::Megabytes(packed));
    std::printf("    %-58s %9s %9s\n", "file", "MB", "packed MB");
    for (size_t i : order) {
        std::printf("    %-58s %9.2f %9.2f\n", files[i].first.c_str(),
                    kn::bench::Megabytes(sizes[i].first), kn::bench::Megabytes(sizes[i].second));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The work folder must let programs run; the build tree does.
    const kn::PrivateFolder folder(kn::FolderOf(std::filesystem::absolute(argv[0]).string()),
                                   "kn-bench-published");
    const std::string cacheHome = folder.File("cache");
    std::filesystem::create_directory(cacheHome);
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "default.warning=false", 1);
    const std::string cacheRoot = kn::JoinPath(cacheHome, "kelvonotebook");
    ErrorsPath() = folder.File("errors.txt");
    const std::string programs = kn::FolderOf(KN_STUB_PROGRAM);
    const std::string pack = kn::JoinPath(programs, kn::kRuntimePackName);
    const uint64_t packSize = std::filesystem::file_size(pack);

    QApplication application(argc, argv);
    std::string exe100;
    for (const int count : {5, 100}) {
        const auto files = kn::bench::CameraPhotos(count);
        kn::TEditorProgram editor({});
        editor.MainForm->AddImageFiles(files);
        const std::string exe = folder.File("book" + std::to_string(count) + ".exe");
        editor.MainForm->BuildNotebookExe(exe, programs);
        const uint64_t after = std::filesystem::file_size(exe);
        const uint64_t before = after - packSize - 4;
        std::printf(
            "executable of %d camera photos: %.1f MB without the runtime, %.1f MB with it\n", count,
            kn::bench::Megabytes(before), kn::bench::Megabytes(after));
        kn::bench::ReportLimit("the runtime adds, " + std::to_string(count) + " photos",
                               kn::bench::Megabytes(after - before), 30, "MB");
        if (count == 100)
            exe100 = exe;
    }

    // A start as before the runtime: the stub's two folders written out, the viewer on the
    // system's libraries.
    const std::string kvt = folder.File("CompNotebook.kvt");
    {
        // The packed notebook behind the stub and its length.
        std::ifstream in(exe100, std::ios::binary);
        const uint64_t stubSize = std::filesystem::file_size(KN_STUB_PROGRAM);
        in.seekg(static_cast<std::streamoff>(stubSize));
        uint32_t k = 0;
        in.read(reinterpret_cast<char*>(&k), 4);
        std::string bytes(k, '\0');
        in.read(bytes.data(), k);
        std::ofstream(kvt, std::ios::binary).write(bytes.data(), k);
    }
    const std::string viewer = kn::JoinPath(programs, kn::kViewerProgramName);
    const auto before = [&] {
        kn::PrivateFolder notebookFolder(kn::kNotebookTempPrefix);
        kn::PrivateFolder viewerFolder(kn::kViewerFolderPrefix);
        CopyFile(kvt, notebookFolder.File(kn::kPackedNotebookName),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        CopyFile(viewer, viewerFolder.File(kn::kViewerProgramName),
                 std::filesystem::perms::owner_all);
        const std::string staging = notebookFolder.Release();
        const std::string program = viewerFolder.File(kn::kViewerProgramName);
        return Spawn(program, {std::string(kn::kStagingVariable) + "=" + staging});
    };
    const auto removeRuntimes = [&] {
        for (const std::string& name : Entries(cacheRoot)) {
            if (StartsWith(name, kn::kRuntimeFolderPrefix))
                kn::RemoveTree(kn::JoinPath(cacheRoot, name));
        }
    };
    // Rounds of the three starts in turns; what the ended viewers left goes before each round,
    // the runtime before each first start.
    const kn::bench::Rounds starts = kn::bench::TakeTurnsTimed(
        {[&] {
             kn::SweepStaleFolders(cacheRoot);
             return TimeToLoaded(before, cacheRoot, 100);
         },
         [&] {
             removeRuntimes();
             return TimeToLoaded([&] { return Spawn(exe100, {}); }, cacheRoot, 100);
         },
         [&] { return TimeToLoaded([&] { return Spawn(exe100, {}); }, cacheRoot, 100); }});
    kn::SweepStaleFolders(cacheRoot);
    const double today = starts.Median(0);
    const double first = starts.Median(1);
    const double second = starts.Median(2);
    kn::bench::ReportRatio({.what = "second start, 100 photos",
                            .peerName = "start without a runtime",
                            .goalRatio = 1.2,
                            .against = kn::bench::Against::Ourselves,
                            .ours = 2,
                            .peer = 0},
                           starts);
    kn::bench::ReportLimit("first start less a start without a runtime", first - today, 2, "s");
    std::printf("    (medians: first start %.2f s, second %.2f s, without a runtime %.2f s)\n",
                first, second, today);

    ReportRuntimeCosts(kn::JoinPath(programs, "Kelvo_Notebook_Runtime.list"), packSize);
    return 0;
}
