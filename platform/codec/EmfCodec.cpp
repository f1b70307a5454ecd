#include "platform/codec/EmfCodec.h"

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

#include "platform/base/Error.h"
#include "platform/codec/PixelCap.h"
#include "platform/codec/QtBitmap.h"

namespace kn {
namespace {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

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
    const int ok = Emf2Svg(what)(contents.data(), contents.size(), &svg, &svgLength, &options);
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
