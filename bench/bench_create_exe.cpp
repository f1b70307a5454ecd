// Create EXE of a notebook of 100 camera photos in a headless editor, next to what it must do at
// least, in the same run: Save Notebook of the same notebook, then a plain copy of the viewer
// program into a file flushed to disk, as the executable is (the executable is the stub, the
// packed notebook and the viewer). The medians of rounds taken in turns.
// Goal: Create EXE at most 1.05 x that save and copy.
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

}  // namespace

int main(int argc, char** argv) {
    const kn::PrivateFolder folder = kn::bench::EditorBenchFolder("kn-bench-create-exe");
    const std::string programs = kn::FolderOf(KN_STUB_PROGRAM);
    const std::vector<std::string> photos = kn::bench::CameraPhotos(kPhotos);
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
    const std::string viewer = kn::JoinPath(programs, "Kelvo_Notebook_Viewer.exe");
    const kn::bench::Rounds rounds =
        kn::bench::TakeTurns({{[&] { form.BuildNotebookExe(exe, programs); }}, {[&] {
                                  form.SaveNotebookTo(kvb);
                                  kn::bench::PlainCopy({viewer}, copy);
                              }}});
    kn::bench::ReportRatio({.what = "Create EXE, 100 photos",
                            .peerName = "save + copy of the viewer",
                            .goalRatio = 1.05},
                           rounds);
    std::printf("    (executable %.0f MB, viewer %.1f MB)\n",
                kn::bench::Megabytes(std::filesystem::file_size(exe)),
                kn::bench::Megabytes(std::filesystem::file_size(viewer)));
    return 0;
}
