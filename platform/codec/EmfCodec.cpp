#include "platform/codec/EmfCodec.h"

#include <emf2svg.h>

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/base/Error.h"
#include "platform/codec/PixelCap.h"
#include "platform/codec/QtBitmap.h"

namespace kn {
namespace {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

}  // namespace

TDecodeResult DecodeEmf(std::span<const uint8_t> bytes, const std::string& name) {
    const std::string what = "Cannot load \"" + name + "\" as EMF";
    // The converter takes a writable buffer; it gets a copy of its own.
    std::vector<char> contents(bytes.begin(), bytes.end());
    generatorOptions options{};
    char emptyNamespace[] = "";
    options.nameSpace = emptyNamespace;
    options.svgDelimiter = true;
    options.emfplus = true;
    char* svg = nullptr;
    size_t svgLength = 0;
    const int ok = emf2svg(contents.data(), contents.size(), &svg, &svgLength, &options);
    std::unique_ptr<char, FreeDeleter> svgOwner(svg);
    if (!ok || svg == nullptr || svgLength == 0) {
        throw Error(what + ": the file is damaged or not a metafile");
    }

    QSvgRenderer renderer(QByteArray(svg, static_cast<qsizetype>(svgLength)));
    if (!renderer.isValid()) {
        throw Error(what + ": the file is damaged or not a metafile");
    }
    const QSize size = renderer.defaultSize();
    CheckDeclaredSize(size.width(), size.height(), name);
    QImage canvas(size, QImage::Format_RGB32);
    if (canvas.isNull()) {
        throw Error(what + ": out of memory");
    }
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        renderer.render(&painter);
    }
    TDecodeResult result;
    TDecodedImage decoded;
    decoded.Bitmap = BitmapFromQImage(canvas);
    result.Images.push_back(std::move(decoded));
    return result;
}

}  // namespace kn
