#include "bench/support/CameraPhotos.h"

#include <filesystem>

#include "bench/support/CameraJpeg.h"
#include "bench/support/CameraMetadata.h"
#include "codec/ImageCodec.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Paths.h"

namespace kn::bench {
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

}  // namespace

std::vector<std::string> WriteCameraPhotos(const std::string& folder, int count,
                                           const std::string& prefix) {
    std::vector<std::string> pictures;
    const std::string made = JoinPath(folder, "made.jpg");
    for (int i = 0; i < kCameraMetadataCount && i < count; ++i) {
        WriteCameraJpeg(made, kWidth, kHeight, static_cast<uint64_t>(i));
        const std::vector<uint8_t> photo = WithCameraMetadata(ReadWholeFile(made), i);
        pictures.push_back(JoinPath(folder, "picture" + std::to_string(i) + ".jpg"));
        AtomicFile file(pictures.back());
        file.Write(photo.data(), photo.size());
        file.Commit();
    }
    std::filesystem::remove(made);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(JoinPath(folder, prefix + std::to_string(1000 + i) + ".jpg"));
        std::filesystem::copy_file(pictures[static_cast<size_t>(i) % pictures.size()], paths.back(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    for (const std::string& picture : pictures) {
        std::filesystem::remove(picture);
    }
    return paths;
}

uint64_t TotalBytes(const std::vector<std::string>& paths) {
    uint64_t total = 0;
    for (const std::string& path : paths) {
        total += std::filesystem::file_size(path);
    }
    return total;
}

}  // namespace kn::bench
