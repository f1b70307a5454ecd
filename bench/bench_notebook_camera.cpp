// Saving a notebook of 100 camera JPEGs whose metadata was not touched, next to bare packing of
// the same files by our own pack routine in the same run: a figure of ours against ourselves (it
// measures what writing the images adds to the packing), not against a peer. The photos are the
// benchmarks' camera photos (12 megapixels, quality 92) and carry the metadata of real camera
// files: the EXIF block of a camera (maker note, GPS, lens tags, thumbnail) and the IPTC, XMP and
// ICC segments of a photo library's file. A notebook save copies each image's compressed data and
// writes its metadata segments behind the start of image, the way the editor saves images that
// came from JPEG files; blocks nobody edited go back as loaded. The other way packs as the save
// does, in two passes: the files into an image pack, then that pack and three short texts into
// the notebook file. Each in a child process of its own, the medians of rounds taken in turns.
// Goal: save / bare packs no worse than 1.35.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/CameraPhotos.h"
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
constexpr int kRewriteRounds = 7;  // of rewriting every image's segments in memory
constexpr int kThumbnailBox = 120;
constexpr double kGoal = 1.35;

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
    const std::vector<std::string> files = kn::bench::CameraPhotos(kImages);
    std::vector<std::vector<uint8_t>> encoded;
    std::vector<kn::TImageParams> records(kImages);
    for (int i = 0; i < kImages; ++i) {
        encoded.push_back(kn::ReadImageFile(files[static_cast<size_t>(i)]));
        kn::LoadThumbnailFile(files[static_cast<size_t>(i)], kThumbnailBox,
                              records[static_cast<size_t>(i)]);
    }
    const double mb = kn::bench::Megabytes(kn::bench::TotalBytes(files));

    // Image `index` written as a notebook save writes it: from a copy of its record. Rebuilt, the
    // copy forgets the EXIF block it was loaded from and takes its IPTC as edited, so that both
    // blocks are built afresh from the record's fields, as every save did before unedited
    // blocks were copied.
    const auto copyOfRecord = [&](int index, bool rebuilt, kn::TImageParams& params) {
        params.CopyAllFrom(records[static_cast<size_t>(index)]);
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
        kn::RewriteJpegSegments(encoded[static_cast<size_t>(index)], params, sink);
    };
    const auto writeImageFile = [&](int index, const std::string& path) {
        kn::TImageParams params;
        copyOfRecord(index, false, params);
        kn::RewriteJpegFileSegments(encoded[static_cast<size_t>(index)], path, params);
    };

    // The metadata work alone: every image's segments rewritten into memory, the blocks copied
    // and rebuilt taking turns.
    int unchanged = 0;
    for (int i = 0; i < kImages; ++i) {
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

    const kn::bench::Rounds rounds =
        kn::bench::TakeTurnsTimed({[&] {
                                       return kn::bench::MeasureInChild([&] {
                                                  kn::SaveNotebookFile(notebook, content, nullptr);
                                              })
                                           .seconds;
                                   },
                                   [&] {
                                       return kn::bench::MeasureInChild([&] {
                                                  kn::PackFiles(files, barePack);
                                                  kn::PackFiles(bareEntries, bareNotebook);
                                              })
                                           .seconds;
                                   }});

    std::printf(
        "notebook save of %d camera JPEGs (4000 x 3000, quality 92), %.0f MB, metadata "
        "unchanged\n",
        kImages, mb);
    std::printf("  save       %6.2f s (median of %zu rounds)\n", rounds.Median(0),
                rounds.seconds[0].size());
    std::printf("    of which rewriting the metadata segments: %.3f ms per image\n",
                1000 * rewrite[0] / kImages);
    std::printf("      (with the EXIF and IPTC blocks rebuilt from the record instead: %.3f ms)\n",
                1000 * rewrite[1] / kImages);
    std::printf("    images whose bytes come back unchanged: %d of %d\n", unchanged, kImages);
    std::printf("  bare packs %6.2f s (median), the same files in the same two passes\n",
                rounds.Median(1));
    kn::bench::ReportRatio({.what = "save of camera JPEGs, metadata unchanged",
                            .peerName = "our two PackFiles passes",
                            .goalRatio = kGoal,
                            .against = kn::bench::Against::Ourselves},
                           rounds);
    return 0;
}
