#include "codec/EmfCodec.h"

#include <emf2svg.h>

#include <dlfcn.h>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "codec/DecodeAdmission.h"
#include "codec/QtBitmap.h"
#include "platform/base/Error.h"

namespace kn {
namespace {

constexpr size_t kMaxSvgBytes = size_t{256} << 20;

using TEmf2Svg = int (*)(char*, size_t, char**, size_t*, generatorOptions*);

// libemf2svg brings libuemf, which exports functions under the same names as the WMF library
// that ImageMagick's WMF reader loads (wmf_free, ...). Linked normally, libuemf's would win and
// the WMF reader would crash. Opened locally, its names stay out of the process's global scope.
// The library stays loaded for the life of the process.
TEmf2Svg Emf2Svg(const std::string& what) {
    static std::once_flag once;
    static TEmf2Svg function = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        void* library = dlopen("libemf2svg.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* text = dlerror();
            failure = text ? text : "libemf2svg.so.1 cannot be loaded";
            return;
        }
        function = reinterpret_cast<TEmf2Svg>(dlsym(library, "emf2svg"));
        if (function == nullptr) {
            failure = "libemf2svg.so.1 has no emf2svg function";
        }
    });
    if (function == nullptr) {
        throw Error(what + ": " + failure);
    }
    return function;
}

// libemf2svg trusts the records it reads: a damaged file can crash it or make it run away. It
// runs only in the decode helper, whose limits hold it, and its result is checked here.
std::string Convert(std::span<const uint8_t> bytes, const std::string& what) {
    const TEmf2Svg convert = Emf2Svg(what);
    // The converter takes a writable buffer; it gets a copy of its own.
    std::vector<char> contents(bytes.begin(), bytes.end());
    generatorOptions options{};
    char emptyNamespace[] = "";
    options.nameSpace = emptyNamespace;
    options.svgDelimiter = true;
    options.emfplus = true;
    char* svg = nullptr;
    size_t length = 0;
    if (!convert(contents.data(), contents.size(), &svg, &length, &options) || svg == nullptr ||
        length == 0 || length > kMaxSvgBytes) {
        std::free(svg);
        throw Error(what + ": the file is damaged or not a metafile");
    }
    std::string text(svg, length);
    std::free(svg);
    return text;
}

}  // namespace

void LoadEmfConverter() {
    try {
        Emf2Svg("libemf2svg");
    } catch (const Error&) {
    }
}

TDecodeResult DecodeEmf(std::span<const uint8_t> bytes, const std::string& name) {
    const std::string what = "Cannot load \"" + name + "\" as EMF";
    const std::string svg = Convert(bytes, what);

    QSvgRenderer renderer(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    if (!renderer.isValid()) {
        throw Error(what + ": the file is damaged or not a metafile");
    }
    const QSize size = renderer.defaultSize();
    CheckDeclaredSize(size.width(), size.height(), name);
    // The canvas, its conversion into a bitmap and the copy handed back.
    CheckDecodeBudget(name, uint64_t(size.width()) * uint64_t(size.height()) * 12);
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
    decoded.FileWidth = size.width();
    decoded.FileHeight = size.height();
    result.Images.push_back(std::move(decoded));
    return result;
}

}  // namespace kn
