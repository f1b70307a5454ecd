// Save Notebook and Open Notebook of the editor, headless, on a notebook of 100 camera-like JPEG
// images (EXIF, 3 MP, scan data that deflate barely shrinks), next to bare packing and unpacking
// of the same files. The JPEG images are saved with their compressed data copied, so saving
// should cost little more than packing. Prints its figures; goal: save at most 1.2 x bare packing.
#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/ChildMeasure.h"
#include "codec/ImageCodec.h"
#include "codec/QtBitmap.h"
#include "editor/EditorProgram.h"
#include "mainwindow/NotebookImages.h"
#include "metadata/JpegWriter.h"
#include "notebook/FilePack.h"
#include "notebook/NotebookImageFile.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"

namespace {

using Clock = std::chrono::steady_clock;

// A hundred images drawn from five distinct camera files, each file used twenty times, so encoding
// stays short while the notebook is full size.
constexpr int kImages = 100;
constexpr int kVariants = 5;
// 2048 x 1536 is 3,145,728 pixels, the 3 MP of a small camera picture.
constexpr int kWidth = 2048;
constexpr int kHeight = 1536;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A picture with fine noise over a gradient, so its scan data is as dense as a photograph's.
kn::TImageBitmap CameraPicture(int variant) {
    kn::TImageBitmap bitmap(kWidth, kHeight, kn::TPixelFormat::Rgb24);
    // The seed is scaled by variant + 1, so each variant gets its own noise; the constant is odd,
    // so the product is non-zero for variants 0 to 4, and a xorshift step never leaves a non-zero
    // state.
    uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(variant + 1);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The top five bits, so noise runs from 0 to 31.
            const int noise = static_cast<int>(state >> 59);
            // Each channel wraps with & 0xFF: at x = 2047 the red gradient is 254, and with noise
            // 31 that is 285, stored as 29.
            row[3 * x] = static_cast<uint8_t>((x * 255 / kWidth + noise) & 0xFF);
            row[3 * x + 1] = static_cast<uint8_t>((y * 255 / kHeight + 2 * noise) & 0xFF);
            row[3 * x + 2] = static_cast<uint8_t>((variant * 50 + noise * 3) & 0xFF);
        }
    }
    return bitmap;
}

double FileMb(const std::string& path) {
    struct stat info {};
    // A file that cannot be read counts as 0 MB instead of stopping the run.
    return stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) / 1048576.0 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used only when set and non-empty; mkdtemp fills in the XXXXXX in place, so folder
    // then holds the real name.
    std::string folder = kn::JoinPath(tmp && *tmp ? tmp : "/tmp", "kn-bench-nbgui-XXXXXX");
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string cache = kn::JoinPath(folder, "cache");
    mkdir(cache.c_str(), 0700);
    // The cache variable is overwritten so the editor's cache lands in the work folder and goes
    // with it; the platform is set only when the caller has not chosen one.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    // The camera files, then the image files as a save stages them.
    std::vector<std::string> variants;
    for (int v = 0; v < kVariants; ++v) {
        kn::TImageParams params;
        params.HasExif = true;
        params.Make = "Kelvo";
        params.Model = "Bench " + std::to_string(v);
        params.JpegQuality = 92;
        variants.push_back(kn::JoinPath(folder, "camera" + std::to_string(v) + ".jpg"));
        kn::SaveJpegFile(variants.back(), CameraPicture(v), params);
    }
    std::vector<std::string> images;
    double mb = 0;
    for (int i = 0; i < kImages; ++i) {
        // Image i is camera file i % 5, and mb adds each file once per use.
        images.push_back(variants[static_cast<size_t>(i % kVariants)]);
        mb += FileMb(images.back());
    }

    // Bare packing of the same bytes, each in a child of its own (before Qt starts threads).
    std::vector<std::string> staged;
    const std::string bareIn = kn::JoinPath(folder, "bare-in");
    mkdir(bareIn.c_str(), 0700);
    for (int i = 0; i < kImages; ++i) {
        staged.push_back(kn::JoinPath(bareIn, std::to_string(i + 1) + "_Image.jpg"));
        // Hard links give the staged names without copying any bytes.
        if (link(images[static_cast<size_t>(i)].c_str(), staged.back().c_str()) != 0) {
            std::perror("link");
            return 1;
        }
    }
    const std::string barePack = kn::JoinPath(folder, "bare.spt");
    const std::string bareOut = kn::JoinPath(folder, "bare-out");
    mkdir(bareOut.c_str(), 0700);
    const kn::bench::ChildMeasure pack =
        kn::bench::MeasureInChild([&] { kn::PackFiles(staged, barePack); });
    // Unpacking reads the pack that the previous child wrote, so the two must run in this order.
    const kn::bench::ChildMeasure unpack =
        kn::bench::MeasureInChild([&] { kn::UnpackFiles(barePack, bareOut); });

    QApplication app(argc, argv);
    kn::TEditorProgram program({});
    kn::TMainForm& form = *program.MainForm;
    const Clock::time_point addStart = Clock::now();
    for (int i = 0; i < kImages; ++i) {
        const std::string& path = images[static_cast<size_t>(i)];
        const kn::TNotebookJpeg jpeg = kn::ReadNotebookJpeg(path, 120);
        const std::vector<uint8_t> bytes = kn::ReadWholeFile(path);
        // The file's bytes go in as they are, with DecodeJpegBytes passed alongside, so saving can
        // copy the compressed data.
        form.Images->AppendEncoded(
            QByteArray(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<qsizetype>(bytes.size())),
            kn::DecodeJpegBytes, QSize(jpeg.Params->Width, jpeg.Params->Height),
            kn::QImageFromBitmap(jpeg.Thumbnail), *jpeg.Params, QString("Image %1").arg(i + 1));
    }
    // Adding is timed on its own and kept out of the save figure.
    const double add = SecondsSince(addStart);

    const std::string notebook = kn::JoinPath(folder, "book.kvb");
    const Clock::time_point saveStart = Clock::now();
    form.SaveNotebookTo(notebook);
    const double save = SecondsSince(saveStart);
    const Clock::time_point openStart = Clock::now();
    form.OpenNotebook(notebook);
    const double open = SecondsSince(openStart);
    // Opening the notebook just saved must give back all 100 images, otherwise the timings are not
    // reported.
    if (form.Images->Count() != kImages) {
        std::fprintf(stderr, "the notebook opened with %d images\n", form.Images->Count());
        return 1;
    }
    rusage usage{};
    // On Linux ru_maxrss is in kilobytes, hence the division by 1024 below.
    getrusage(RUSAGE_SELF, &usage);

    std::printf("%d images of %d x %d, %.0f MB\n", kImages, kWidth, kHeight, mb);
    std::printf("bare pack   %.2f s, peak %.1f MB\n", pack.seconds, pack.peakMb);
    // Met when save is at most 1.2 x bare packing: bare pack 2.0 s and save 2.3 s give a ratio of
    // 1.15.
    std::printf("save        %.2f s; ratio to bare pack %.2f (goal <= 1.2): %s\n", save,
                save / pack.seconds, save <= 1.2 * pack.seconds ? "met" : "MISSED");
    std::printf("bare unpack %.2f s, peak %.1f MB\n", unpack.seconds, unpack.peakMb);
    std::printf("open        %.2f s; ratio to bare unpack %.2f\n", open, open / unpack.seconds);
    std::printf("(adding the images first took %.2f s)\n", add);
    std::printf("peak of the editor's whole run %.1f MB (the store keeps each encoded image)\n",
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    // Removes the links, the pack, the notebook and the cache together.
    kn::RemoveTree(folder);
    return 0;
}
