// Save Notebook and Open Notebook of the editor, headless, on a notebook of 100 camera photos,
// next to the plain tools doing the same work on the same bytes with the same threads in the same
// run, the medians of rounds taken in turns:
// - saving packs the photos into the image pack and that pack again into the notebook file, two
//   level-9 passes: against two `pigz -9 -p<threads> -z` passes (the photos' bytes, then the
//   first pass's output), each output flushed to disk as the notebook file is;
// - opening inflates both packs and decodes every photo's thumbnail at 1/8 scale: against plain
//   zlib inflating the same two packs into the same files and libjpeg-turbo decoding the same
//   photos at 1/8 scale on a pool of the same size. Before each round the files of the round
//   before are removed, untimed, on both sides: the editor's strip is emptied, the peer's folders
//   made afresh.
// Then the editor's peak memory while it opens the notebook of the 100 photos and one of about
// 1 GB, each in a child process of its own: the images stay on disk, so it must not grow with the
// notebook.
// Goals: save at most 0.8 x the two pigz passes, open at most 0.8 x the inflates and decodes, peak
// memory of opening the 1 GB notebook under 300 MB.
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
#include "notebook/NotebookFiles.h"
#include "notebook/NotebookSave.h"
#include "platform/base/Paths.h"

namespace {

constexpr int kPhotos = 100;
constexpr uint64_t kLargeBytes = uint64_t{1} << 30;

void FreshFolder(const std::string& path) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directory(path);
}

// A notebook file of the photos, written by the notebook routines without the editor.
void WriteNotebook(const std::string& path, const std::vector<std::string>& photos) {
    kn::NotebookContent content;
    content.imageCount = static_cast<int>(photos.size());
    content.writeImage = [&](int index, const std::string& staged) {
        std::filesystem::copy_file(photos[static_cast<size_t>(index)], staged);
    };
    for (size_t i = 0; i < photos.size(); ++i) {
        content.names.push_back(kn::FileNameOf(photos[i]));
        content.notes.push_back("a note|of two lines|");
    }
    content.annotation = "Benchmark";
    kn::SaveNotebookFile(path, content, nullptr);
}

// The editor's peak memory while it opens the notebook, in a child process of its own.
double OpeningPeakMb(int argc, char** argv, const std::string& notebook, int images) {
    return kn::bench::ChildPeakMb([&] {
        QApplication application(argc, argv);
        kn::TEditorProgram program({});
        program.MainForm->OpenNotebook(notebook);
        if (program.MainForm->Images->Count() != images) {
            std::fprintf(stderr, "the notebook opened with %d images\n",
                         program.MainForm->Images->Count());
            std::_Exit(1);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    const kn::PrivateFolder folder = kn::bench::EditorBenchFolder("kn-bench-notebook");
    const unsigned threads = kn::bench::BenchThreads();

    const std::vector<std::string> photos = kn::bench::CameraPhotos(kPhotos);
    const uint64_t bytes = kn::bench::TotalBytes(photos);
    std::printf("notebook of %d camera photos (12 MP, quality 92), %.0f MB, %u threads\n", kPhotos,
                kn::bench::Megabytes(bytes), threads);

    // Peak memory first, in children forked before this process starts Qt's threads. The large
    // notebook holds the photos again and again, up to about 1 GB.
    std::vector<std::string> largePhotos;
    for (uint64_t size = 0; size < kLargeBytes;
         size += std::filesystem::file_size(largePhotos.back())) {
        largePhotos.push_back(photos[largePhotos.size() % photos.size()]);
    }
    const std::string small = folder.File("small.kvb");
    const std::string large = folder.File("large.kvb");
    WriteNotebook(small, photos);
    WriteNotebook(large, largePhotos);
    const double smallPeak = OpeningPeakMb(argc, argv, small, kPhotos);
    const int largeCount = static_cast<int>(largePhotos.size());
    const double largeMb = kn::bench::Megabytes(std::filesystem::file_size(large));
    const double largePeak = OpeningPeakMb(argc, argv, large, largeCount);
    std::filesystem::remove(large);

    QApplication application(argc, argv);
    kn::TEditorProgram program({});
    kn::TMainForm& form = *program.MainForm;
    form.AddImageFiles(photos);

    const std::string together = folder.File("photos.bin");
    kn::bench::Concatenate(photos, together);
    const std::string notebook = folder.File("book.kvb");
    const std::string firstPass = folder.File("pass1.bin");
    const std::string secondPass = folder.File("pass2.bin");
    const kn::bench::Rounds saving =
        kn::bench::TakeTurns({{[&] { form.SaveNotebookTo(notebook); }}, {[&] {
                                  kn::bench::Pigz(together, firstPass, threads);
                                  kn::bench::Pigz(firstPass, secondPass, threads);
                              }}});
    kn::bench::ReportRatio({.what = "Save Notebook, 100 photos",
                            .peerName = "2 x pigz -9 -p" + std::to_string(threads),
                            .goalRatio = 0.8},
                           saving);

    const std::string outer = folder.File("outer");
    const std::string inner = folder.File("inner");
    std::vector<std::string> unpacked;
    for (int i = 1; i <= kPhotos; ++i) {
        unpacked.push_back(kn::JoinPath(inner, kn::ImageEntryName(i)));
    }
    const kn::bench::Rounds opening = kn::bench::TakeTurns(
        {{[&] { form.OpenNotebook(notebook); }, [&] { form.Commands->Run(kn::Command::ClearAll); }},
         {[&] {
              kn::bench::PlainUnpack(notebook, outer);
              kn::bench::PlainUnpack(kn::JoinPath(outer, kn::kImagePackName), inner);
              kn::bench::EighthDecodes(unpacked, threads);
          },
          [&] {
              FreshFolder(outer);
              FreshFolder(inner);
          }}});
    if (form.Images->Count() != kPhotos) {
        std::fprintf(stderr, "the notebook opened with %d images\n", form.Images->Count());
        return 1;
    }
    kn::bench::ReportRatio(
        {.what = "Open Notebook, 100 photos",
         .peerName = "2 x inflate + " + std::to_string(threads) + " x 1/8 decodes",
         .goalRatio = 0.8},
        opening);

    std::printf("    (the notebook of the 1 GB figure: %d photos, %.0f MB)\n", largeCount, largeMb);
    kn::bench::ReportLimit("peak memory, opening a 1 GB notebook", largePeak, 300, "MB",
                           "opening the 100 photos' notebook", smallPeak);
    return 0;
}
