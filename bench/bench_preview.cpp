// Repainting the preview of a 4-megapixel photo at a zoom of 37.5 per cent: the view draws from
// its Lanczos3 copy, made once per zoom. Next to it, Qt's own smooth (bilinear) scaling on every
// paint, the cheapest drawing of a zoomed image, and the first paint after a zoom change, which
// makes the Lanczos3 copy: what every paint would cost without the copy.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <clocale>
#include <cstdint>

#include "widgets/ImageView.h"

namespace {

QImage Photo() {
    QImage photo(2304, 1728, QImage::Format_RGB32);
    std::uint32_t noise = 12345;
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            row[x] = qRgb(x * 255 / photo.width(), y * 255 / photo.height(), int(noise >> 24));
        }
    }
    return photo;
}

const QSize kView(1000, 750);

void RepaintFromScaledCopy(benchmark::State& state) {
    kn::TImageView view;
    view.resize(kView);
    view.SetImage(Photo());
    view.SetZoom(37.5);
    QImage target(kView, QImage::Format_RGB32);
    view.render(&target);
    for (auto _ : state) {
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(RepaintFromScaledCopy)->Unit(benchmark::kMillisecond);

void RepaintScalingEveryTime(benchmark::State& state) {
    const QImage photo = Photo();
    QImage target(kView, QImage::Format_RGB32);
    const QRectF shown(0, 0, photo.width() * 0.375, photo.height() * 0.375);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(shown, photo);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(RepaintScalingEveryTime)->Unit(benchmark::kMillisecond);

void FirstPaintAfterAZoomChange(benchmark::State& state) {
    kn::TImageView view;
    view.resize(kView);
    view.SetImage(Photo());
    QImage target(kView, QImage::Format_RGB32);
    double zoom = 37.5;
    for (auto _ : state) {
        zoom = zoom == 37.5 ? 38.5 : 37.5;
        view.SetZoom(zoom);
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(FirstPaintAfterAZoomChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setlocale(LC_ALL, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
