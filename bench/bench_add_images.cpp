// Add Image(s) of 100 camera photos in a headless editor, next to libjpeg-turbo decoding the same
// files at the same 1/8 scale that the strip's thumbnails are decoded at, on a pool of the same
// number of threads, in the same run; the medians of rounds taken in turns. Adding also reads each
// photo's metadata, makes its thumbnail, keeps a private copy of the file and shows the last
// photo in the preview. Then the peak memory of the command, in a child process of its own.
// Goals: at most 1.2 x the decodes; peak memory under 367 MB, what it was before the decodes
// moved into the decode helpers.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/CameraPhotos.h"
#include "bench/support/ChildMeasure.h"
#include "bench/support/EditorBench.h"
#include "bench/support/Figures.h"
#include "bench/support/Peers.h"
#include "editor/EditorProgram.h"
#include "platform/base/Paths.h"

namespace {

constexpr int kImages = 100;

void AddAll(kn::TMainForm& form, const std::vector<std::string>& files) {
    form.AddImageFiles(files);
    if (form.Images->Count() != static_cast<int>(files.size())) {
        std::fprintf(stderr, "%d of %zu images were added\n", form.Images->Count(), files.size());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const kn::PrivateFolder folder = kn::bench::EditorBenchFolder("kn-bench-add-images");
    const unsigned threads = kn::bench::BenchThreads();
    const std::vector<std::string> files = kn::bench::CameraPhotos(kImages);
    std::printf("Add Image(s) of %d camera photos (12 MP, quality 92), %.0f MB, %u threads\n",
                kImages, kn::bench::Megabytes(kn::bench::TotalBytes(files)), threads);

    // Forked before this process starts Qt's threads.
    const double peak = kn::bench::ChildPeakMb([&] {
        QApplication application(argc, argv);
        kn::TEditorProgram program({});
        AddAll(*program.MainForm, files);
    });

    QApplication application(argc, argv);
    kn::TEditorProgram program({});
    kn::TMainForm& form = *program.MainForm;
    const kn::bench::Rounds adding =
        kn::bench::TakeTurns({{[&] { AddAll(form, files); }, [&] { form.ImageList->ClearAll(); }},
                              {[&] { kn::bench::EighthDecodes(files, threads); }}});
    kn::bench::ReportRatio({.what = "Add Image(s), 100 photos",
                            .peerName = std::to_string(threads) + " x 1/8 decodes",
                            .goalRatio = 1.2},
                           adding);
    std::printf("    (%.2f ms per image; the decodes %.2f ms)\n", 1000 * adding.Median(0) / kImages,
                1000 * adding.Median(1) / kImages);
    kn::bench::ReportLimit("peak memory, adding 100 photos", peak, 367, "MB");
    return 0;
}
