// Reading the EXIF, GPS, IPTC and XMP of camera-like JPEG files (textured 12-megapixel pictures
// at quality 92 with a full EXIF block and a thumbnail, made here) in params-only mode, next to
// libexiv2's readMetadata on the same files in the same run; then the same pictures with the
// metadata of real camera files (maker notes, GPS, lens tags, thumbnails, IPTC, XMP), metadata
// that our writer did not make. Our reader hands the EXIF thumbnail over as pixels, so the peer
// decodes the thumbnail exiv2 finds with libjpeg-turbo. Goal: ours no slower than the peer.
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/CameraMetadata.h"
#include "bench/support/Figures.h"
#include "bench/support/Peers.h"
#include "codec/ImageCodec.h"
#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
#include "metadata/ThumbnailJpeg.h"
#include "metadata/TiffThumbnail.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Paths.h"
#include "platform/bitmap/Resample.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFiles = 4;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kReadsPerRound = 20;
constexpr int kRounds = 15;

// A picture with texture at every scale, so it compresses like a photograph.
kn::TImageBitmap Texture(uint64_t seed) {
    kn::TImageBitmap b(kWidth, kHeight, kn::TPixelFormat::Rgb24);
    uint64_t s = seed * 0x9E3779B97F4A7C15ull + 1;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            const int noise = static_cast<int>(s & 31) - 16;
            const int wave = ((x / 37 + y / 23) & 7) * 12;
            row[3 * x] = static_cast<uint8_t>(std::clamp(x * 255 / kWidth + noise, 0, 255));
            row[3 * x + 1] = static_cast<uint8_t>(std::clamp(y * 255 / kHeight + wave, 0, 255));
            row[3 * x + 2] = static_cast<uint8_t>(std::clamp(128 + noise * 3 - wave, 0, 255));
        }
    }
    return b;
}

void FillCameraRecord(kn::TImageParams& p, int index) {
    p.JpegQuality = 92;
    p.HasExif = true;
    p.Make = "Kelvo Optics";
    p.Model = "KX-" + std::to_string(100 + index);
    p.Software = "Firmware 1.2";
    p.Artist = "Bench";
    p.Copyright = "(c) Bench";
    p.DateTime = "2026:12:12 10:00:00";
    p.DateTimeOriginal = "2026:12:12 10:00:00";
    p.DateTimeDigitized = "2026:12:12 10:00:00";
    p.ImageDescription = "Harbour at dawn";
    p.SetOrientation(1);
    p.SetDpiX(300);
    p.SetDpiY(300);
    p.ResolutionUnit = 2;
    p.ExifVersion = "0231";
    p.SetExposureTime(1.0 / 250);
    p.SetFNumber(5.6);
    p.SetExposureProgram(2);
    p.ISOSpeedRatings = {200, 0};
    p.SetShutterSpeedValue(7.97);
    p.SetApertureValue(4.97);
    p.SetExposureBiasValue(0);
    p.SetMaxApertureValue(3.0);
    p.SetMeteringMode(5);
    p.SetLightSource(0);
    p.SetFlash(16);
    p.SetFocalLength(35);
    p.SetColorSpace(1);
    p.SetPixelXDimension(kWidth);
    p.SetPixelYDimension(kHeight);
    p.ExposureMode = 0;
    p.WhiteBalance = 0;
    p.FocalLengthIn35mmFilm = 52;
    p.SceneCaptureType = 0;
    p.GPSVersionID = "2.3.0.0";
    p.GPSLatitudeRef = "N";
    p.GPSLatitude = {59, 26, 12.5};
    p.GPSLongitudeRef = "E";
    p.GPSLongitude = {24, 44, 3.25};
    p.GPSAltitudeRef = "0";
    p.GPSAltitude = 12.5;
    p.GPSTimeStamp = {8, 0, 0};
    p.GPSDateStamp = "2026:12:12";
    p.GPSMapDatum = "WGS-84";
    p.IptcInfo.AddText(2, 5, "Harbour");
    p.IptcInfo.AddText(2, 25, "boats");
    p.IptcInfo.AddText(2, 25, "sea");
    p.IptcInfo.AddText(2, 80, "Bench");
    p.IptcInfo.AddText(2, 120, "Boats in the harbour at dawn");
    p.XmpPacket =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt><rdf:li "
        "xml:lang=\"x-default\">Harbour at dawn</rdf:li></rdf:Alt></dc:title></rdf:Description>"
        "</rdf:RDF></x:xmpmeta>";
}

void ReadParamsOnly(const std::string& path, kn::TImageParams& params) {
    kn::TProgressRecord progress;
    kn::TJpegReadOptions options;
    options.ParamsOnly = true;
    kn::LoadJpegFile(path, nullptr, params, progress, options);
}

// The fastest round of each contender, in seconds per read. The contenders take turns, so a
// busy machine slows them alike.
std::vector<double> BestPerRead(const std::vector<std::function<void()>>& rounds, int reads) {
    std::vector<double> best(rounds.size(), 1e30);
    for (int i = 0; i < kRounds; ++i) {
        for (size_t k = 0; k < rounds.size(); ++k) {
            const auto start = Clock::now();
            rounds[k]();
            best[k] =
                std::min(best[k], std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    for (double& b : best) {
        b /= reads;
    }
    return best;
}

}  // namespace

int main() {
    // Maker notes exiv2 does not fully know make it warn on every read.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    const kn::PrivateFolder folder(std::filesystem::temp_directory_path().string(),
                                   "kn-bench-jpeg");
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        const kn::TImageBitmap picture = Texture(static_cast<uint64_t>(i));
        kn::TImageParams params;
        FillCameraRecord(params, i);
        params.ExifThumbnail =
            std::make_unique<kn::TImageBitmap>(kn::Resample(picture, 160, 120, kn::rfTriangle));
        files.push_back(folder.File("camera" + std::to_string(i) + ".jpg"));
        kn::SaveJpegFile(files.back(), picture, params);
    }

    // Both readers see every field once before the timing, so both run from the page cache.
    size_t checksum = 0;
    const auto oursRound = [&](const std::vector<std::string>& set) {
        return [&checksum, &set] {
            for (int r = 0; r < kReadsPerRound; ++r) {
                for (const std::string& f : set) {
                    kn::TImageParams params;
                    ReadParamsOnly(f, params);
                    checksum += params.Model.size() + params.IptcInfo.Count() +
                                params.XmpPacket.size() + params.GPSMapDatum.size();
                }
            }
        };
    };
    const auto exiv2Round = [&](const std::vector<std::string>& set) {
        return [&checksum, &set] {
            for (int r = 0; r < kReadsPerRound; ++r) {
                for (const std::string& f : set) {
                    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(f);
                    image->readMetadata();
                    checksum += image->exifData().count() + image->iptcData().count() +
                                image->xmpPacket().size();
                    // The thumbnail as pixels, as our record holds it.
                    const Exiv2::DataBuf thumbnail = Exiv2::ExifThumbC(image->exifData()).copy();
                    if (thumbnail.size_ > 0) {
                        checksum += kn::bench::DecodeJpeg(thumbnail.pData_,
                                                          static_cast<size_t>(thumbnail.size_));
                    }
                }
            }
        };
    };

    // Our reader also decodes the 160 x 120 EXIF thumbnail into pixels, which exiv2 leaves
    // as bytes: its share, measured on a thumbnail encoded like the files' own.
    std::vector<std::vector<uint8_t>> thumbnails;
    for (const std::string& f : files) {
        kn::TImageParams params;
        ReadParamsOnly(f, params);
        thumbnails.push_back(kn::EncodeThumbnailJpeg(*params.ExifThumbnail, 80));
    }
    const auto thumbnailRound = [&] {
        for (int r = 0; r < kReadsPerRound; ++r) {
            for (const auto& t : thumbnails) {
                kn::TImageBitmap image;
                kn::DecodeThumbnailJpeg(t, image);
                checksum += image.Width();
            }
        }
    };
    const std::vector<double> best =
        BestPerRead({oursRound(files), exiv2Round(files), thumbnailRound}, kReadsPerRound * kFiles);
    const double ours = best[0];
    const double exiv2 = best[1];
    const double thumbnail = best[2];

    std::printf("params-only metadata read of a 12-megapixel camera JPEG (%d files)\n", kFiles);
    std::printf("  ours : %8.1f us per file\n", ours * 1e6);
    std::printf("    of which the EXIF thumbnail's decode: %8.1f us\n", thumbnail * 1e6);
    std::printf("  exiv2 and the thumbnail's decode: %8.1f us per file\n", exiv2 * 1e6);
    kn::bench::ReportRatio("metadata read, our camera EXIF", ours * 1e6,
                           "exiv2 readMetadata + thumbnail decode", exiv2 * 1e6, 1.0, "us");
    std::printf("    [checksum %zu]\n", checksum);

    // The same pictures with the metadata of real camera files.
    std::vector<std::string> cameraFiles;
    for (int i = 0; i < kn::bench::kCameraMetadataCount; ++i) {
        const std::vector<uint8_t> bytes = kn::bench::WithCameraMetadata(
            kn::ReadWholeFile(files[static_cast<size_t>(i % kFiles)]), i);
        cameraFiles.push_back(folder.File("metadata" + std::to_string(i) + ".jpg"));
        kn::AtomicFile out(cameraFiles.back());
        out.Write(bytes.data(), bytes.size());
        out.Commit();
    }
    const std::vector<double> camera =
        BestPerRead({oursRound(cameraFiles), exiv2Round(cameraFiles)},
                    kReadsPerRound * kn::bench::kCameraMetadataCount);
    std::printf("the same pictures with the metadata of %d real camera files\n",
                kn::bench::kCameraMetadataCount);
    std::printf("  ours : %8.1f us per file\n", camera[0] * 1e6);
    std::printf("  exiv2 and the thumbnail's decode: %8.1f us per file\n", camera[1] * 1e6);
    kn::bench::ReportRatio("metadata read, real cameras' metadata", camera[0] * 1e6,
                           "exiv2 readMetadata + thumbnail decode", camera[1] * 1e6, 1.0, "us");
    std::printf("    [checksum %zu]\n", checksum);
    return 0;
}
