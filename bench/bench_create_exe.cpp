// Create EXE on a notebook of camera-sized JPEG images next to Save Notebook of the same notebook:
// the executable is the saved notebook plus the stub and the viewer, so building it should cost
// little more than saving plus copying those two programs. Prints its figures; goal: Create EXE
// at most 1.3 x Save Notebook + the plain copy of the stub and the viewer.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor/EditorProgram.h"
#include "notebook/NotebookExeNames.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kImages = 12;
constexpr int kRounds = 3;

double Best(const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void CopyBytes(const std::string& from, int out) {
    const int in = open(from.c_str(), O_RDONLY);
    std::vector<char> buffer(64 * 1024);
    ssize_t n;
    while ((n = read(in, buffer.data(), buffer.size())) > 0) {
        if (write(out, buffer.data(), static_cast<size_t>(n)) != n)
            std::perror("write");
    }
    close(in);
}

// A picture with detail, so its JPEG has the size of a photograph's.
QImage Picture(int seed) {
    QImage image(2400, 1600, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < image.height(); y += 40) {
        for (int x = 0; x < image.width(); x += 40)
            painter.fillRect(x, y, 40, 40, QColor::fromHsv((x + y + seed * 37) % 360, 200, 220));
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    kn::PrivateFolder work("bench_create_exe");
    const std::string programs = kn::FolderOf(KN_STUB_PROGRAM);

    kn::TEditorProgram editor({});
    kn::TMainForm& form = *editor.MainForm;
    for (int i = 0; i < kImages; ++i)
        form.Images->AppendPixels(Picture(i), kn::TImageParams(),
                                  QStringLiteral("Image %1").arg(i + 1));
    // Saved and opened once, the images are JPEG files whose compressed data both commands copy.
    const std::string seed = work.File("seed.kvb");
    form.SaveNotebookTo(seed);
    form.OpenNotebook(seed);

    const std::string kvb = work.File("bench.kvb");
    const std::string exe = work.File("bench.exe");
    const double save = Best([&] { form.SaveNotebookTo(kvb); });
    const double build = Best([&] { form.BuildNotebookExe(exe, programs); });
    const double copy = Best([&] {
        const int out = open(work.File("copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        CopyBytes(kn::JoinPath(programs, kn::kStubProgramName), out);
        CopyBytes(kn::JoinPath(programs, kn::kViewerProgramName), out);
        fsync(out);
        close(out);
    });
    const double goal = 1.3 * (save + copy);
    std::printf(
        "Create EXE of %d images: %.3f s; Save Notebook: %.3f s; copying the stub and "
        "viewer: %.3f s; goal <= %.3f s: %s\n",
        kImages, build, save, copy, goal, build <= goal ? "met" : "missed");
    return 0;
}
