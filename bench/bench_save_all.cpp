// Save All Images of 100 camera-like 12-megapixel JPEGs (textured, quality 92, an EXIF block with
// its thumbnail), added through AddImageFiles in a headless editor, next to copying the same
// files with cp in the same run. The JPEG images are written without re-encoding (their
// compressed data copied, their metadata segments written anew), so the command should cost
// little more than copying the files. Best of three runs each, into fresh folders; the peak memory
// is that of the Save All runs alone.
// Goals: Save All at most 2 times the copy; peak memory under 300 MB.
#include <sys/stat.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "bench/support/CameraJpeg.h"
#include "bench/support/ChildMeasure.h"
#include "bench/support/EditorBench.h"
#include "bench/support/Figures.h"
#include "editor/EditorProgram.h"
#include "mainwindow/ImageSaveCommands.h"
#include "platform/base/Paths.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kImages = 100;
constexpr int kPictures = 8;  // distinct pictures; the files repeat them under other names
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRuns = 3;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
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
    std::vector<std::string> pictures;
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(folder.File("picture" + std::to_string(i) + ".jpg"));
        kn::bench::WriteCameraJpeg(pictures.back(), kWidth, kHeight, i);
    }
    const std::string sources = folder.File("sources");
    std::filesystem::create_directory(sources);
    std::vector<std::string> files;
    uintmax_t totalBytes = 0;
    for (int i = 0; i < kImages; ++i) {
        files.push_back(kn::JoinPath(sources, "IMG_" + std::to_string(1000 + i) + ".jpg"));
        std::filesystem::copy_file(pictures[i % kPictures], files.back());
        totalBytes += std::filesystem::file_size(files.back());
    }

    kn::bench::MeasureInChild([&] {
        QApplication application(argc, argv);
        kn::TEditorProgram program({});
        kn::TMainForm& form = *program.MainForm;
        form.AddImageFiles(files);
        if (form.Images->Count() != kImages)
            std::_Exit(1);

        double ours = std::numeric_limits<double>::max();
        double copy = std::numeric_limits<double>::max();
        double peak = 0;
        for (int run = 0; run < kRuns; ++run) {
            const std::string copied = folder.File("copied" + std::to_string(run));
            std::filesystem::create_directory(copied);
            std::string command = "cp --";
            for (const std::string& file : files)
                command += " " + Quoted(file);
            command += " " + Quoted(copied);
            const Clock::time_point copyStart = Clock::now();
            if (std::system(command.c_str()) != 0)
                std::_Exit(1);
            copy = std::min(copy, SecondsSince(copyStart));

            const std::string saved = folder.File("saved" + std::to_string(run));
            std::filesystem::create_directory(saved);
            ResetPeak();
            const Clock::time_point saveStart = Clock::now();
            const std::vector<std::string> written =
                kn::SaveAllImagesTo(*form.Images, saved, program.InfoForm);
            ours = std::min(ours, SecondsSince(saveStart));
            peak = std::max(peak, PeakMb());
            if (written.size() != static_cast<size_t>(kImages))
                std::_Exit(1);
            std::filesystem::remove_all(copied);
            std::filesystem::remove_all(saved);
        }
        std::printf("Save All Images of %d camera JPEGs (%d x %d, quality 92, EXIF), %.1f MB:\n",
                    kImages, kWidth, kHeight, totalBytes / 1e6);
        kn::bench::ReportRatio("Save All Images, 100 photos", ours, "cp of the files", copy, 2.0);
        kn::bench::ReportLimit("peak memory of Save All", peak, 300, "MB");
    });
    return 0;
}
