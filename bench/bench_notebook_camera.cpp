// Saving a notebook of 100 camera JPEGs whose metadata was not touched, next to bare packing of
// the same files in the same run. The pictures are made here (12 megapixels, quality 92) and carry
// the metadata of real camera files: the EXIF block of a camera (maker note, GPS, lens tags,
// thumbnail) and the IPTC, XMP and ICC segments of a photo library's file. A notebook save copies
// each image's compressed data and writes its metadata segments behind the start of image, the
// way the editor saves images that came from JPEG files; blocks nobody edited go back as loaded.
// The peer packs as the save does, in two passes: the files into an image pack, then that pack
// and three short texts into the notebook file. Best of several runs, the two taking turns.
// Goal: what writing the images adds to the two passes, save / bare packs, no worse than 1.35.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/CameraJpeg.h"
#include "bench/support/CameraMetadata.h"
#include "bench/support/ChildMeasure.h"
#include "bench/support/Figures.h"
#include "codec/ImageCodec.h"
#include "codec/Thumbnail.h"
#include "metadata/ByteSink.h"
#include "metadata/ImageParams.h"
#include "metadata/IptcInfoList.h"
#include "metadata/JpegWriter.h"
#include "notebook/FilePack.h"
#include "notebook/NotebookSave.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Paths.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kImages = 100;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRuns = 4;           // each of the save and the bare pack
constexpr int kRewriteRounds = 7;  // of rewriting every image's segments in memory
constexpr int kThumbnailBox = 120;
constexpr double kGoal = 1.35;

constexpr int kPictures = kn::bench::kCameraMetadataCount;

// A made picture with the metadata of camera file `index`.
std::vector<uint8_t> CameraPicture(const std::string& scratch, int index) {
    kn::bench::WriteCameraJpeg(scratch, kWidth, kHeight, static_cast<uint64_t>(index));
    return kn::bench::WithCameraMetadata(kn::ReadWholeFile(scratch), index);
}

// Takes the bytes without keeping them, so that the rewriting is timed without the copy of the
// scan data that writing the file adds.
class CountingSink : public kn::TByteSink {
public:
    void Write(const uint8_t*, size_t length) override { bytes += length; }
    uint64_t bytes = 0;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    kn::AtomicFile file(path);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

}  // namespace

int main() {
    // Under the temporary folder, not the cache root that other runs of the programs clean up.
    const kn::PrivateFolder folder(std::filesystem::temp_directory_path().string(),
                                   "kn-bench-notebook-camera");
    // The save's staging folders go into the benchmark's own folder.
    std::filesystem::create_directory(folder.File("cache"));
    setenv("XDG_CACHE_HOME", folder.File("cache").c_str(), 1);

    // The pictures as the image store holds them after Add Image(s): the file's bytes and the
    // record read from them.
    std::vector<std::vector<uint8_t>> encoded;
    std::vector<kn::TImageParams> records(kPictures);
    std::vector<std::string> pictureFiles;
    for (int i = 0; i < kPictures; ++i) {
        pictureFiles.push_back(folder.File("picture" + std::to_string(i) + ".jpg"));
        encoded.push_back(CameraPicture(folder.File("made.jpg"), i));
        WriteFile(pictureFiles.back(), encoded.back());
        kn::LoadThumbnailFile(pictureFiles.back(), kThumbnailBox, records[static_cast<size_t>(i)]);
    }
    std::vector<std::string> files;
    double mb = 0;
    for (int i = 0; i < kImages; ++i) {
        files.push_back(folder.File("IMG_" + std::to_string(1000 + i) + ".jpg"));
        std::filesystem::create_hard_link(pictureFiles[static_cast<size_t>(i % kPictures)],
                                          files.back());
        mb += static_cast<double>(encoded[static_cast<size_t>(i % kPictures)].size()) / 1048576.0;
    }

    // Image `index` written as a notebook save writes it: from a copy of its record. Rebuilt, the
    // copy forgets the EXIF block it was loaded from and takes its IPTC as edited, so that both
    // blocks are built afresh from the record's fields, as every save did before unedited
    // blocks were copied.
    const auto copyOfRecord = [&](int index, bool rebuilt, kn::TImageParams& params) {
        params.CopyAllFrom(records[static_cast<size_t>(index % kPictures)]);
        if (rebuilt) {
            params.ExifOrigin.reset();
            kn::TIPTCInfoList edited;
            for (int32_t k = 0; k < params.IptcInfo.Count(); ++k) {
                edited.AddText(params.IptcInfo.RecordOf(k), params.IptcInfo.DatasetOf(k),
                               params.IptcInfo.TextOf(k));
            }
            params.IptcInfo.CopyItemsFrom(&edited);
        }
    };
    const auto writeImage = [&](int index, bool rebuilt, kn::TByteSink& sink) {
        kn::TImageParams params;
        copyOfRecord(index, rebuilt, params);
        kn::RewriteJpegSegments(encoded[static_cast<size_t>(index % kPictures)], params, sink);
    };
    const auto writeImageFile = [&](int index, const std::string& path) {
        kn::TImageParams params;
        copyOfRecord(index, false, params);
        kn::RewriteJpegFileSegments(encoded[static_cast<size_t>(index % kPictures)], path, params);
    };

    // The metadata work alone: every image's segments rewritten into memory, the blocks copied
    // and rebuilt taking turns.
    int unchanged = 0;
    for (int i = 0; i < kPictures; ++i) {
        std::vector<uint8_t> out;
        kn::TVectorSink sink(out);
        writeImage(i, false, sink);
        unchanged += out == encoded[static_cast<size_t>(i)] ? 1 : 0;
    }
    CountingSink counted;
    double rewrite[2] = {1e30, 1e30};
    for (int round = 0; round < kRewriteRounds; ++round) {
        for (const bool rebuilt : {false, true}) {
            const auto start = Clock::now();
            for (int i = 0; i < kImages; ++i) {
                writeImage(i, rebuilt, counted);
            }
            double& best = rewrite[rebuilt ? 1 : 0];
            best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        }
    }

    kn::NotebookContent content;
    content.imageCount = kImages;
    content.writeImage = writeImageFile;
    for (int i = 0; i < kImages; ++i) {
        content.names.push_back("IMG_" + std::to_string(1000 + i));
        content.notes.push_back("");
    }
    content.annotation = "Camera files";
    const std::string notebook = folder.File("book.kvb");
    const std::string barePack = folder.File("bare.spt");
    const std::string bareNotebook = folder.File("bare.kvb");
    std::vector<std::string> bareEntries = {barePack};
    for (const char* text : {"names.txt", "notes.txt", "annotation.txt"}) {
        bareEntries.push_back(folder.File(text));
        WriteFile(bareEntries.back(), std::vector<uint8_t>(kImages * 10, 'a'));
    }

    double pack = 1e30;
    double save = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        pack = std::min(pack, kn::bench::MeasureInChild([&] {
                                  kn::PackFiles(files, barePack);
                                  kn::PackFiles(bareEntries, bareNotebook);
                              }).seconds);
        save = std::min(save, kn::bench::MeasureInChild([&] {
                                  kn::SaveNotebookFile(notebook, content, nullptr);
                              }).seconds);
    }

    std::printf(
        "notebook save of %d camera JPEGs (%d x %d, quality 92), %.0f MB, metadata unchanged\n",
        kImages, kWidth, kHeight, mb);
    std::printf("  save       %6.2f s (best of %d)\n", save, kRuns);
    std::printf("    of which rewriting the metadata segments: %.3f ms per image\n",
                1000 * rewrite[0] / kImages);
    std::printf("      (with the EXIF and IPTC blocks rebuilt from the record instead: %.3f ms)\n",
                1000 * rewrite[1] / kImages);
    std::printf("    images whose bytes come back unchanged: %d of %d pictures\n", unchanged,
                kPictures);
    std::printf("  bare packs %6.2f s (best of %d), the same files in the same two passes\n", pack,
                kRuns);
    kn::bench::ReportRatio("save of camera JPEGs, metadata unchanged", save,
                           "the same two PackFiles passes", pack, kGoal);
    return 0;
}
