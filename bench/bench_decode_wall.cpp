// What the wall costs: every decode runs in a decode helper behind its limits.
// - The preview of a 24-megapixel camera photo, decoded whole through the wall as the preview
//   decodes it (admitted, handed to a helper, answered in memory mapped here), next to the same
//   decode in this process, as the programs did before the wall: against ourselves, goal 1.1.
// - A helper's start: from its process started to its limits set and its first order awaited.
// - The cost of one order: a 16 x 16 PNG decoded through the wall, less the same decode here.
// The medians of rounds taken in turns.
#include <QApplication>
#include <QByteArray>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/CameraPhotos.h"
#include "bench/support/EditorBench.h"
#include "bench/support/Figures.h"
#include "codec/DecodeHelpers.h"
#include "codec/HelperProcess.h"
#include "codec/ImageCodec.h"
#include "codec/JpegRoute.h"
#include "codec/LocalDecode.h"
#include "codec/QtBitmap.h"
#include "metadata/ImageParams.h"
#include "platform/base/DecodeBudget.h"
#include "platform/bitmap/Resample.h"
#include "widgets/CodecDecode.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOrders = 200;

std::span<const uint8_t> Span(const QByteArray& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

// A 24-megapixel photo (6000 x 4000) made from the first camera photo, kept beside it.
QByteArray Photo24(const std::string& folder) {
    const std::string camera = kn::bench::CameraPhotos(1).front();
    const std::string path = camera.substr(0, camera.rfind('/')) + "/photo-24mp.jpg";
    std::vector<uint8_t> bytes;
    try {
        bytes = kn::ReadImageFile(path);
    } catch (const kn::Error&) {
        kn::TImageParams params;
        const kn::TImageBitmap photo = kn::LoadImageFile(camera, params);
        kn::TImageParams written;
        written.JpegQuality = 92;
        kn::SaveImageFile(path, kn::Resample(photo, 6000, 4000, kn::rfLanczos3), written);
        bytes = kn::ReadImageFile(path);
    }
    (void)folder;
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

QByteArray TinyPng() {
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(Qt::darkCyan);
    const kn::TImageBitmap bitmap = kn::BitmapFromQImage(tiny);
    kn::TImageParams params;
    const std::vector<uint8_t> png =
        kn::EncodeImage(bitmap, kn::TImageFormat::Png, params, "tiny.png");
    return QByteArray(reinterpret_cast<const char*>(png.data()),
                      static_cast<qsizetype>(png.size()));
}

// A helper started and ready for orders, in seconds.
double HelperStart() {
    const auto start = Clock::now();
    kn::THelperProcess helper = kn::THelperProcess::Start(
        kn::DecodeHelperProgram(), {"--serve", std::to_string(kn::DecodeBudgetBytes())},
        {"QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin"});
    const kn::THelperOutcome ready = helper.WaitReady(30, -1);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (ready.kind != kn::THelperOutcome::Kind::Answered) {
        std::fprintf(stderr, "the decode helper did not start\n");
        std::exit(1);
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const kn::PrivateFolder folder = kn::bench::EditorBenchFolder("kn-bench-decode-wall");
    QApplication application(argc, argv);
    const QByteArray photo = Photo24(folder.Path());
    std::printf("The wall's cost: a %.1f MB 24-megapixel photo, a 16 x 16 PNG, helper starts\n",
                photo.size() / 1e6);

    const kn::TDecodeFunction preview = kn::CodecDecodeFunction(kn::TImageFormat::Jpeg, "photo");
    preview(photo);  // the helper is started before the rounds
    const kn::bench::Rounds decoding =
        kn::bench::TakeTurns({{[&] {
                                  if (preview(photo).width() != 6000)
                                      std::exit(1);
                              }},
                              {[&] {
                                  kn::TImageParams params;
                                  const QImage image = kn::QImageFromBitmap(
                                      kn::DecodeJpegHere(Span(photo), "photo", params));
                                  if (image.width() != 6000)
                                      std::exit(1);
                              }}});
    kn::bench::ReportRatio({.what = "preview of a 24 MP JPEG",
                            .peerName = "the same decode in this process",
                            .goalRatio = 1.1,
                            .against = kn::bench::Against::Ourselves},
                           decoding);

    std::vector<double> starts;
    for (int i = 0; i < kn::bench::kMinRounds; ++i)
        starts.push_back(HelperStart());
    std::sort(starts.begin(), starts.end());
    kn::bench::ReportLimit("decode helper start", 1000 * starts[starts.size() / 2], 100, "ms");

    const QByteArray tiny = TinyPng();
    const kn::TDecodeFunction walled = kn::CodecDecodeFunction(kn::TImageFormat::Png, "tiny.png");
    const kn::bench::Rounds orders = kn::bench::TakeTurns(
        {{[&] {
             for (int i = 0; i < kOrders; ++i)
                 walled(tiny);
         }},
         {[&] {
             for (int i = 0; i < kOrders; ++i)
                 kn::DecodeHere(Span(tiny), kn::TImageFormat::Png, "tiny.png", {});
         }}});
    const double overhead = (orders.Median(0) - orders.Median(1)) / kOrders;
    std::printf("    (%.3f ms an order through the wall, %.3f ms in this process)\n",
                1000 * orders.Median(0) / kOrders, 1000 * orders.Median(1) / kOrders);
    kn::bench::ReportLimit("decode helper, cost of one order", 1000 * overhead, 1, "ms");
    return 0;
}
