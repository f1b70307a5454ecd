#include "decoder/LibraryWarmup.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QThreadPool>

#include "codec/DecodeWire.h"
#include "codec/EmfCodec.h"
#include "codec/MagickCodec.h"
#include "codec/QtCodec.h"

namespace kn {
namespace {

// The families metafiles name most, and the default; fontconfig picks a face for each, which
// is loaded when text is first drawn in it.
constexpr const char* kFamilies[] = {"Arial",   "Times New Roman", "Courier New", "Helvetica",
                                     "Calibri", "Sans Serif",      "Serif",       "Monospace"};

void LoadQtReaders() {
    for (const char* format : {"bmp", "png", "gif", "ico", "tiff"}) {
        QByteArray nothing;
        QBuffer buffer(&nothing);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setDecideFormatFromContent(false);
        reader.canRead();
    }
}

void LoadFonts() {
    QImage canvas(64, 16, QImage::Format_RGB32);
    QPainter painter(&canvas);
    for (const char* family : kFamilies) {
        for (const bool bold : {false, true}) {
            QFont font(QString::fromLatin1(family), 10);
            font.setBold(bold);
            painter.setFont(font);
            painter.drawText(0, 12, QStringLiteral("Aa\u00e9\u0416"));
        }
    }
}

// Qt converts and scales big pictures in pieces on its thread pool: one thread, made now and kept,
// so that its stack is part of the address space the wall measures.
void StartQtThread() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    pool->start([] {});
    pool->waitForDone();
}

}  // namespace

void WarmLibraries(uint64_t budgetBytes) {
    StartQtThread();
    LoadQtReaders();
    SetQtDecodeLimit(budgetBytes);
    LoadMagickReaders();
    SetMagickDecodeLimits(budgetBytes, kHelperLifetimeSeconds);
    LoadEmfConverter();
    LoadFonts();
}

}  // namespace kn
