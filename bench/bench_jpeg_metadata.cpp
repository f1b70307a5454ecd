// Reading the EXIF, GPS, IPTC and XMP of camera JPEG files (the pictures of the benchmarks' camera
// photos, 12 megapixels, saved here at quality 92 with a full EXIF block and a thumbnail) in
// params-only mode, next to libexiv2's readMetadata on the same files in the same run; then the
// camera photos as they are, with the metadata of real camera files (maker notes, GPS, lens tags,
// thumbnails, IPTC, XMP), metadata that our writer did not make. The medians of rounds taken in
// turns. Our reader hands the EXIF thumbnail over as pixels, so the peer
// decodes the thumbnail exiv2 finds with libjpeg-turbo. Goal: ours no slower than the peer.
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/CameraMetadata.h"
#include "bench/support/CameraPhotos.h"
#include "bench/support/Figures.h"
#include "bench/support/Peers.h"
#include "codec/ImageCodec.h"
#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
#include "metadata/ThumbnailJpeg.h"
#include "metadata/TiffThumbnail.h"
#include "platform/base/Paths.h"
#include "platform/bitmap/Resample.h"

namespace {

constexpr int kFiles = 4;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kReadsPerRound = 20;
constexpr int kRounds = 15;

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

}  // namespace

int main() {
    // Maker notes exiv2 does not fully know make it warn on every read.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    const kn::PrivateFolder folder(std::filesystem::temp_directory_path().string(),
                                   "kn-bench-jpeg");
    const std::vector<std::string> photos = kn::bench::CameraPhotos(kFiles);
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        kn::TImageParams loaded;
        const kn::TImageBitmap picture = kn::LoadImageFile(photos[static_cast<size_t>(i)], loaded);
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
    const kn::bench::Rounds rounds =
        kn::bench::TakeTurns({{oursRound(files)}, {exiv2Round(files)}, {thumbnailRound}}, kRounds);
    const double perRead = 1e6 / (kReadsPerRound * kFiles);
    const double ours = rounds.Median(0) * perRead;
    const double exiv2 = rounds.Median(1) * perRead;
    const double thumbnail = rounds.Median(2) * perRead;

    std::printf("params-only metadata read of a 12-megapixel camera JPEG (%d files)\n", kFiles);
    std::printf("  ours : %8.1f us per file\n", ours);
    std::printf("    of which the EXIF thumbnail's decode: %8.1f us\n", thumbnail);
    std::printf("  exiv2 and the thumbnail's decode: %8.1f us per file\n", exiv2);
    kn::bench::ReportRatio({.what = "metadata read, our camera EXIF",
                            .peerName = "exiv2 readMetadata + thumbnail decode",
                            .goalRatio = 1.0,
                            .unit = "us",
                            .scale = perRead},
                           rounds);
    std::printf("    [checksum %zu]\n", checksum);

    // The same pictures with the metadata of real camera files.
    const std::vector<std::string> cameraFiles =
        kn::bench::CameraPhotos(kn::bench::kCameraMetadataCount);
    const kn::bench::Rounds camera =
        kn::bench::TakeTurns({{oursRound(cameraFiles)}, {exiv2Round(cameraFiles)}}, kRounds);
    const double perCameraRead = 1e6 / (kReadsPerRound * kn::bench::kCameraMetadataCount);
    std::printf("camera photos with the metadata of %d real camera files\n",
                kn::bench::kCameraMetadataCount);
    std::printf("  ours : %8.1f us per file\n", camera.Median(0) * perCameraRead);
    std::printf("  exiv2 and the thumbnail's decode: %8.1f us per file\n",
                camera.Median(1) * perCameraRead);
    kn::bench::ReportRatio({.what = "metadata read, real cameras' metadata",
                            .peerName = "exiv2 readMetadata + thumbnail decode",
                            .goalRatio = 1.0,
                            .unit = "us",
                            .scale = perCameraRead},
                           camera);
    std::printf("    [checksum %zu]\n", checksum);
    return 0;
}
