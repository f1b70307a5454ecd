/*
 * Draws each glyph with a painter scaled to the pixmap's side, so shapes are given in a unit
 * square and the 0.09 pen gives strokes of 0.09 × size pixels (about 2 at size 24). The helpers
 * draw shared parts (arrow, page with a cut corner, framed picture with a hill line, magnifier) in
 * the same units, and the two text glyphs drop the scaling to size their fonts in pixels.
 * WallpaperTile makes a 64 × 64 speckle around a base colour.
 */
#include "widgets/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

namespace kn {
namespace {

void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    // Dividing by at least 1 leaves shafts shorter than the unit side as they are, so the head
    // grows with the shaft: from (0.2, 0.5) to (0.8, 0.5), d is (0.6, 0) and the barbs end at
    // (0.65, 0.38) and (0.65, 0.62).
    const QPointF d = (to - from) / std::max(1.0, std::hypot(to.x() - from.x(), to.y() - from.y()));
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - d * 0.25 + n * 0.2);
    p.drawLine(to, to - d * 0.25 - n * 0.2);
}

void Page(QPainter& p, QRectF r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    // The top-right corner is cut diagonally, 0.3 of the width along the top and the same distance
    // down the side.
    path.lineTo(r.right() - r.width() * 0.3, r.top());
    path.lineTo(r.right(), r.top() + r.width() * 0.3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
}

void Picture(QPainter& p, QRectF r) {
    p.drawRect(r);
    QPainterPath hill;
    // An open path from bottom-left over two peaks back to bottom-right, inside the frame.
    hill.moveTo(r.left(), r.bottom());
    hill.lineTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.45);
    hill.lineTo(r.left() + r.width() * 0.6, r.top() + r.height() * 0.7);
    hill.lineTo(r.left() + r.width() * 0.75, r.top() + r.height() * 0.55);
    hill.lineTo(r.right(), r.bottom());
    p.drawPath(hill);
}

void Magnifier(QPainter& p, bool plus, bool minus) {
    // The lens spans 0.15 to 0.65, centred at (0.4, 0.4), where the plus and minus bars cross.
    p.drawEllipse(QRectF(0.15, 0.15, 0.5, 0.5));
    p.drawLine(QPointF(0.58, 0.58), QPointF(0.85, 0.85));
    if (plus || minus)
        p.drawLine(QPointF(0.28, 0.4), QPointF(0.52, 0.4));
    if (plus)
        p.drawLine(QPointF(0.4, 0.28), QPointF(0.4, 0.52));
}

}  // namespace

QPixmap MakeGlyph(Glyph glyph, int size, const QColor& color) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size, size);
    QPen pen(color, 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Every Glyph value has a case; with no default, a value added without one returns the pixmap
    // still transparent.
    switch (glyph) {
        case Glyph::Help: {
            QFont font;
            font.setPixelSize(size);
            font.setBold(true);
            // The font is sized in pixels, so the scaling is dropped first; under it a pixel size
            // of `size` would draw size times too large.
            p.resetTransform();
            p.setFont(font);
            p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case Glyph::About:
            p.drawEllipse(QRectF(0.15, 0.15, 0.7, 0.7));
            p.drawLine(QPointF(0.5, 0.45), QPointF(0.5, 0.68));
            // With the round-capped pen the point becomes a dot as wide as the pen.
            p.drawPoint(QPointF(0.5, 0.32));
            break;
        case Glyph::Minimize:
            p.drawLine(QPointF(0.25, 0.7), QPointF(0.75, 0.7));
            break;
        case Glyph::Maximize:
            p.drawRect(QRectF(0.25, 0.25, 0.5, 0.5));
            // The line just under the top edge marks a title bar.
            p.drawLine(QPointF(0.25, 0.3), QPointF(0.75, 0.3));
            break;
        case Glyph::Restore:
            // The front window sits lower left; the polyline draws only the back window's edges
            // that show above and to the right of it.
            p.drawRect(QRectF(0.22, 0.38, 0.4, 0.4));
            p.drawPolyline(QPolygonF({QPointF(0.38, 0.38), QPointF(0.38, 0.22), QPointF(0.78, 0.22),
                                      QPointF(0.78, 0.62), QPointF(0.62, 0.62)}));
            break;
        case Glyph::Exit:
            p.drawLine(QPointF(0.28, 0.28), QPointF(0.72, 0.72));
            p.drawLine(QPointF(0.72, 0.28), QPointF(0.28, 0.72));
            break;
        case Glyph::PanelClose:
            Arrow(p, QPointF(0.2, 0.5), QPointF(0.8, 0.5));
            break;
        case Glyph::PanelShow:
            Arrow(p, QPointF(0.8, 0.5), QPointF(0.2, 0.5));
            break;
        case Glyph::Notebook:
            p.drawRect(QRectF(0.25, 0.15, 0.55, 0.7));
            for (double y : {0.3, 0.5, 0.7})
                p.drawLine(QPointF(0.18, y), QPointF(0.32, y));
            break;
        case Glyph::Images:
        case Glyph::ViewSelected:
            Picture(p, QRectF(0.15, 0.22, 0.7, 0.56));
            break;
        case Glyph::AddImages:
            Picture(p, QRectF(0.1, 0.3, 0.55, 0.5));
            p.drawLine(QPointF(0.78, 0.12), QPointF(0.78, 0.42));
            p.drawLine(QPointF(0.63, 0.27), QPointF(0.93, 0.27));
            break;
        case Glyph::Open:
            // The folder's back first, then its open front as a closed polygon over it.
            p.drawPolyline(
                QPolygonF({QPointF(0.12, 0.8), QPointF(0.12, 0.25), QPointF(0.4, 0.25),
                           QPointF(0.47, 0.33), QPointF(0.8, 0.33), QPointF(0.8, 0.45)}));
            p.drawPolygon(QPolygonF({QPointF(0.12, 0.8), QPointF(0.28, 0.45), QPointF(0.92, 0.45),
                                     QPointF(0.76, 0.8)}));
            break;
        case Glyph::Save:
        case Glyph::SaveImage:
            p.drawRect(QRectF(0.15, 0.15, 0.7, 0.7));
            p.drawRect(QRectF(0.3, 0.15, 0.4, 0.25));
            p.drawRect(QRectF(0.27, 0.55, 0.46, 0.3));
            break;
        case Glyph::SaveAll:
            p.drawRect(QRectF(0.25, 0.25, 0.6, 0.6));
            // An L of the back copy's top and left edges shows behind the front box.
            p.drawPolyline(
                QPolygonF({QPointF(0.15, 0.75), QPointF(0.15, 0.15), QPointF(0.75, 0.15)}));
            break;
        case Glyph::CreateExe:
            p.drawRect(QRectF(0.12, 0.2, 0.76, 0.6));
            p.drawLine(QPointF(0.12, 0.35), QPointF(0.88, 0.35));
            Arrow(p, QPointF(0.5, 0.75), QPointF(0.5, 0.45));
            break;
        case Glyph::Associate:
            // The two rings overlap between x 0.48 and 0.52, so they read as linked.
            p.drawEllipse(QRectF(0.12, 0.35, 0.4, 0.3));
            p.drawEllipse(QRectF(0.48, 0.35, 0.4, 0.3));
            break;
        case Glyph::ViewThumbnails:
            // Four 0.3 squares with 0.1 gaps, two by two.
            for (double x : {0.15, 0.55})
                for (double y : {0.15, 0.55})
                    p.drawRect(QRectF(x, y, 0.3, 0.3));
            break;
        case Glyph::Copy:
            Page(p, QRectF(0.15, 0.1, 0.45, 0.55));
            Page(p, QRectF(0.4, 0.35, 0.45, 0.55));
            break;
        case Glyph::Paste:
            p.drawRect(QRectF(0.18, 0.18, 0.5, 0.65));
            p.drawRect(QRectF(0.3, 0.1, 0.26, 0.14));
            Page(p, QRectF(0.45, 0.42, 0.4, 0.48));
            break;
        case Glyph::Rename:
            p.drawRect(QRectF(0.1, 0.35, 0.8, 0.3));
            p.drawLine(QPointF(0.6, 0.2), QPointF(0.6, 0.8));
            break;
        case Glyph::Print:
            // The body, with a sheet above it and a sheet below it.
            p.drawRect(QRectF(0.12, 0.4, 0.76, 0.32));
            p.drawRect(QRectF(0.28, 0.15, 0.44, 0.25));
            p.drawRect(QRectF(0.28, 0.62, 0.44, 0.25));
            break;
        case Glyph::Remove:
            p.drawLine(QPointF(0.3, 0.3), QPointF(0.7, 0.7));
            p.drawLine(QPointF(0.7, 0.3), QPointF(0.3, 0.7));
            break;
        case Glyph::RemoveAll:
            p.drawRect(QRectF(0.25, 0.3, 0.5, 0.58));
            p.drawLine(QPointF(0.15, 0.3), QPointF(0.85, 0.3));
            p.drawLine(QPointF(0.4, 0.3), QPointF(0.4, 0.18));
            p.drawLine(QPointF(0.4, 0.18), QPointF(0.6, 0.18));
            p.drawLine(QPointF(0.6, 0.18), QPointF(0.6, 0.3));
            break;
        case Glyph::FitImage:
            p.drawRect(QRectF(0.15, 0.15, 0.7, 0.7));
            Arrow(p, QPointF(0.5, 0.5), QPointF(0.25, 0.25));
            Arrow(p, QPointF(0.5, 0.5), QPointF(0.75, 0.75));
            break;
        case Glyph::ZoomIn:
            Magnifier(p, true, false);
            break;
        case Glyph::ZoomOut:
            Magnifier(p, false, true);
            break;
        case Glyph::OriginalSize: {
            QFont font;
            // Two thirds of the side in whole pixels: size 24 gives a 16-pixel font, leaving room
            // for three characters.
            font.setPixelSize(size * 2 / 3);
            font.setBold(true);
            p.resetTransform();
            p.setFont(font);
            p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("1:1"));
            break;
        }
        case Glyph::RotateLeft:
            // Angles are in sixteenths of a degree: the arc starts at 3 o'clock, (0.8, 0.55), and
            // runs 270 degrees counterclockwise, and the arrow there points up, the
            // counterclockwise way.
            p.drawArc(QRectF(0.2, 0.25, 0.6, 0.6), 0, 270 * 16);
            Arrow(p, QPointF(0.8, 0.55), QPointF(0.8, 0.42));
            break;
        case Glyph::RotateRight:
            // Starting at 6 o'clock and running 270 degrees counterclockwise, the arc ends at 9
            // o'clock, (0.2, 0.55), where the upward arrow points the clockwise way.
            p.drawArc(QRectF(0.2, 0.25, 0.6, 0.6), -90 * 16, 270 * 16);
            Arrow(p, QPointF(0.2, 0.55), QPointF(0.2, 0.42));
            break;
        case Glyph::ScrollUp:
            p.drawPolyline(
                QPolygonF({QPointF(0.25, 0.62), QPointF(0.5, 0.35), QPointF(0.75, 0.62)}));
            break;
        case Glyph::ScrollDown:
            p.drawPolyline(
                QPolygonF({QPointF(0.25, 0.38), QPointF(0.5, 0.65), QPointF(0.75, 0.38)}));
            break;
    }
    return pixmap;
}

QPixmap WallpaperTile(const QColor& base) {
    // A soft, fixed speckle: the same picture on every run.
    QImage tile(64, 64, QImage::Format_RGB32);
    QRandomGenerator random(20639);
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            // bounded(9) gives 0 to 8, so each pixel shifts all three channels alike by a shade
            // from -4 to +4.
            const int shade = int(random.bounded(9)) - 4;
            tile.setPixelColor(x, y,
                               QColor(std::clamp(base.red() + shade, 0, 255),
                                      std::clamp(base.green() + shade, 0, 255),
                                      std::clamp(base.blue() + shade, 0, 255)));
        }
    }
    return QPixmap::fromImage(tile);
}

}  // namespace kn
