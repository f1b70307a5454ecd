#include "codec/EmfCodec.h"

#include <emf2svg.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "codec/PixelCap.h"
#include "codec/QtBitmap.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

constexpr rlim_t kChildMemoryBytes = rlim_t{2} << 30;
constexpr auto kChildTime = std::chrono::seconds(30);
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
// therefore converts in a child process of its own, with a memory and a time limit; the parent
// only sees SVG text or a failure. The child calls nothing but the converter and write(2).
std::string ConvertInChild(std::vector<char>& contents, const std::string& what) {
    const TEmf2Svg convert = Emf2Svg(what);  // looked up before forking
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw Error(what + ": " + std::strerror(errno));
    }
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);
    const pid_t pid = fork();
    if (pid < 0) {
        throw Error(what + ": " + std::strerror(errno));
    }
    if (pid == 0) {
        readEnd.Reset();
        const rlimit memory{kChildMemoryBytes, kChildMemoryBytes};
        setrlimit(RLIMIT_AS, &memory);
        generatorOptions options{};
        char emptyNamespace[] = "";
        options.nameSpace = emptyNamespace;
        options.svgDelimiter = true;
        options.emfplus = true;
        char* svg = nullptr;
        size_t length = 0;
        if (!convert(contents.data(), contents.size(), &svg, &length, &options) || svg == nullptr) {
            _exit(1);
        }
        _exit(WriteFully(writeEnd.Get(), svg, length) ? 0 : 1);
    }

    writeEnd.Reset();
    std::string svg;
    bool ok = true;
    const auto deadline = std::chrono::steady_clock::now() + kChildTime;
    for (;;) {
        pollfd poller{readEnd.Get(), POLLIN, 0};
        // The time left is measured again after each interruption.
        const int ready = RetryInterrupted([&] {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            return left.count() > 0 ? poll(&poller, 1, static_cast<int>(left.count())) : 0;
        });
        if (ready <= 0) {
            ok = false;  // out of time
            break;
        }
        char buffer[1 << 16];
        const ssize_t n = ReadSome(readEnd.Get(), buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        if (svg.size() + size_t(n) > kMaxSvgBytes) {
            ok = false;
            break;
        }
        svg.append(buffer, static_cast<size_t>(n));
    }
    readEnd.Reset();
    if (!ok) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    RetryInterrupted([&] { return waitpid(pid, &status, 0); });
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || svg.empty()) {
        throw Error(what + ": the file is damaged or not a metafile");
    }
    return svg;
}

}  // namespace

TDecodeResult DecodeEmf(std::span<const uint8_t> bytes, const std::string& name) {
    const std::string what = "Cannot load \"" + name + "\" as EMF";
    // The converter takes a writable buffer; it gets a copy of its own.
    std::vector<char> contents(bytes.begin(), bytes.end());
    const std::string svg = ConvertInChild(contents, what);

    QSvgRenderer renderer(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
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
