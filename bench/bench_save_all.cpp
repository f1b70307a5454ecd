// Save All Images of the 100 camera photos of the benchmarks (12 megapixels, quality 92, the
// metadata of real camera files), added through AddImageFiles in a headless editor, next to
// copying the same files with cp in the same run. The JPEG images are written without re-encoding
// (their compressed data copied, their metadata segments written anew), so the command should
// cost little more than copying the files. The medians of rounds taken in turns, each into a
// fresh folder; the peak memory is that of the Save All rounds alone.
// Goals: Save All at most 2 times the copy; peak memory under 300 MB.
#include <sys/stat.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/CameraPhotos.h"
#include "bench/support/ChildMeasure.h"
#include "bench/support/EditorBench.h"
#include "bench/support/Figures.h"
#include "editor/EditorProgram.h"
#include "mainwindow/ImageSaveCommands.h"
#include "platform/base/Paths.h"

namespace {

constexpr int kImages = 100;

void FreshFolder(const std::string& path) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directory(path);
}

// The largest resident size of this process since the last reset, in MB.
double PeakMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// From here on the peak counts anew.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

}  // namespace

int main(int argc, char** argv) {
    const kn::PrivateFolder folder = kn::bench::EditorBenchFolder("kn-bench-save-all");
    const std::vector<std::string> files = kn::bench::CameraPhotos(kImages);
    const uint64_t totalBytes = kn::bench::TotalBytes(files);
    const std::string copied = folder.File("copied");
    const std::string saved = folder.File("saved");

    kn::bench::MeasureInChild([&] {
        QApplication application(argc, argv);
        kn::TEditorProgram program({});
        kn::TMainForm& form = *program.MainForm;
        form.AddImageFiles(files);
        if (form.Images->Count() != kImages)
            std::_Exit(1);

        std::string command = "cp --";
        for (const std::string& file : files)
            command += " " + Quoted(file);
        command += " " + Quoted(copied);
        double peak = 0;
        // Each round into a fresh folder; the peak memory is that of the Save All rounds alone.
        const kn::bench::Rounds rounds =
            kn::bench::TakeTurns({{[&] {
                                       const std::vector<std::string> written = kn::SaveAllImagesTo(
                                           *form.Images, saved, program.InfoForm);
                                       peak = std::max(peak, PeakMb());
                                       if (written.size() != static_cast<size_t>(kImages))
                                           std::_Exit(1);
                                   },
                                   [&] {
                                       FreshFolder(saved);
                                       ResetPeak();
                                   }},
                                  {[&] {
                                       if (std::system(command.c_str()) != 0)
                                           std::_Exit(1);
                                   },
                                   [&] { FreshFolder(copied); }}});
        std::printf(
            "Save All Images of %d camera JPEGs (4000 x 3000, quality 92, EXIF), %.1f MB:\n",
            kImages, kn::bench::Megabytes(totalBytes));
        kn::bench::ReportRatio({.what = "Save All Images, 100 photos",
                                .peerName = "cp of the files",
                                .goalRatio = 2.0},
                               rounds);
        kn::bench::ReportLimit("peak memory of Save All", peak, 300, "MB");
    });
    return 0;
}
