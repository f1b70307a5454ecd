// Create EXE of a notebook of 100 camera photos in a headless editor, next to what it must do at
// least, in the same run: Save Notebook of the same notebook, then a plain copy of the bytes of the
// executable (the stub, the packed notebook and the viewer) into a file flushed to disk, as the
// executable is. Best of several runs taking turns.
// Goal: Create EXE at most 1.1 x that save and copy.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/CameraPhotos.h"
#include "bench/support/EditorBench.h"
#include "bench/support/Figures.h"
#include "bench/support/Peers.h"
#include "editor/EditorProgram.h"
#include "platform/base/Paths.h"

namespace {

constexpr int kPhotos = 100;
constexpr int kRuns = 3;

}  // namespace

int main(int argc, char** argv) {
    const kn::PrivateFolder folder = kn::bench::EditorBenchFolder("kn-bench-create-exe");
    const std::string programs = kn::FolderOf(KN_STUB_PROGRAM);
    const std::vector<std::string> photos = kn::bench::WriteCameraPhotos(folder.Path(), kPhotos);
    std::printf("Create EXE of %d camera photos (12 MP, quality 92), %.0f MB, %u threads\n",
                kPhotos, kn::bench::Megabytes(kn::bench::TotalBytes(photos)),
                kn::bench::BenchThreads());

    QApplication application(argc, argv);
    kn::TEditorProgram editor({});
    kn::TMainForm& form = *editor.MainForm;
    form.AddImageFiles(photos);

    const std::string exe = folder.File("book.exe");
    const std::string kvb = folder.File("book.kvb");
    const std::string copy = folder.File("copy.exe");
    const std::vector<double> best =
        kn::bench::BestTakingTurns(kRuns, {{[&] { form.BuildNotebookExe(exe, programs); }}, {[&] {
                                               form.SaveNotebookTo(kvb);
                                               kn::bench::PlainCopy({exe}, copy);
                                           }}});
    kn::bench::ReportRatio("Create EXE, 100 photos", best[0], "save + copy of the executable",
                           best[1], 1.1);
    std::printf("    (executable %.0f MB)\n",
                kn::bench::Megabytes(std::filesystem::file_size(exe)));
    return 0;
}
