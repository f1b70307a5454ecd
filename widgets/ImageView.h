#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

#include "metadata/ImageParams.h"
#include "metadata/ImageParamsOwner.h"
#include "platform/bitmap/ImageBitmap.h"

class QPainter;

namespace kn {

// Shows one image, centred, at a zoom in percent; with AutoFit on the zoom is the one that fits
// the image into the view whenever the view updates. An emptied view holds a 1 x 1 image in its
// background colour, which counts as empty. Its parameter record (IOParams) holds the shown
// image's metadata; the view is that record's owner.
//
// A zoomed image is drawn from a copy scaled once with the Lanczos3 filter and kept until the
// image or the zoom changes, so repaints (panning, covering windows) cost a plain copy. An image
// larger than the view can be dragged with the mouse. With AutoFit off the wheel zooms through
// WheelZoom, each step reported before it is applied.
//
// The view may be given a stand-in: the picture decoded at a reduced scale, with the full
// picture's size and a source of its full pixels. The zoom, the fit and the shown size are
// those of the full picture; the stand-in is drawn while it holds at least what is shown, and the
// full pixels are fetched the first time more is shown (a zoom, the original size) or they are
// read (Image, the record's picture). Turns of a stand-in are made again on the full pixels.
class TImageView : public QWidget, public IImageParamsOwner {
    Q_OBJECT
public:
    explicit TImageView(QWidget* parent = nullptr, const QString& objectName = QString());

    void SetImage(const QImage& image);
    // Shows `standIn` in place of a picture of `fullSize` whose pixels `loadFull` hands out
    // (raising kn::Error when it cannot). A stand-in of the full size, or no source, is taken as
    // the full picture.
    void SetImage(const QImage& standIn, QSize fullSize, std::function<QImage()> loadFull);
    // The full picture, as turned in the view: fetched now when the view holds a stand-in.
    // Raises kn::Error when it cannot be had.
    const QImage& Image() const;
    // The pixels the view draws from: the stand-in while it holds one, else the picture.
    const QImage& ShownImage() const { return image_; }
    bool HoldsStandIn() const { return static_cast<bool>(loadFull_); }
    // The size of the full picture, as turned in the view.
    QSize ImageSize() const { return fullSize_; }
    // The largest room the view shows a picture in: its own size while it is shown, else its
    // window's, which it cannot outgrow.
    QSize FitBox() const;
    void Clear();
    bool IsEmpty() const;

    void SetBackgroundColor(const QColor& color);
    QColor BackgroundColor() const { return background_; }
    void SetWallpaper(const QPixmap& tile);

    void SetAutoFit(bool on);
    bool AutoFit() const { return autoFit_; }
    // The zoom in percent (100 shows one image pixel per screen pixel). Values of 0 or less are
    // refused and leave the zoom as it was.
    double Zoom() const { return zoom_; }
    void SetZoom(double percent);
    // Recomputes the fitted zoom (with AutoFit on) and repaints.
    void Update();

    // Quarter turns of the shown pixels only (the record is not touched), then Update.
    void RotateLeft();
    void RotateRight();

    // The next zoom for one wheel notch (towards the user or away), or none to stay.
    std::function<std::optional<double>(double zoom, bool towardsUser)> WheelZoom;

    // How far a dragged image is moved from its centred place, in screen pixels.
    QPointF PanOffset() const { return pan_; }
    // The scaled copy the view draws from (null when it draws the image as it is).
    const QImage& ScaledImage() const { return scaled_; }
    // Where the image is drawn in the view, in view pixels (centred, moved by any drag).
    QRectF ShownRect() const;
    // Draws over the view after the image on every paint (the print preview's margins).
    std::function<void(QPainter& painter)> DrawBackBuffer;
    int ScaleCount() const { return scaleCount_; }

    TImageParams& IOParams() { return params_; }
    const TImageParams& IOParams() const { return params_; }
    const TImageBitmap* CurrentImage() const override;

signals:
    // A wheel step of the zoom, reported with the new zoom before it is applied.
    void ZoomIn(double zoom);
    void ZoomOut(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Fit();
    void ImageChanged();
    QSizeF ShownSize() const;
    // The shown size in whole screen pixels, at least 1 x 1.
    QSize ShownPixels() const;
    // Whether the stand-in holds at least the pixels shown at the zoom.
    bool StandInServes() const;
    // Follows a quarter turn of the shown pixels in the full picture's size and pending turns.
    void Turned(int quarterTurnsRight);
    QPointF ClampPan(QPointF pan) const;
    void PrepareScaled();
    // Replaces a stand-in by the full picture, turned as the stand-in was.
    void LoadFull() const;

    mutable QImage image_;
    mutable QSize fullSize_{1, 1};
    mutable std::function<QImage()> loadFull_;  // set while image_ is a stand-in
    int turns_ = 0;                             // quarter turns to the right made on the stand-in
    QColor background_ = Qt::black;
    QPixmap wallpaper_;
    bool autoFit_ = false;
    double zoom_ = 100;
    QPointF pan_;
    std::optional<QPointF> dragFrom_;
    mutable QImage scaled_;
    mutable QSize scaledFor_;
    int scaleCount_ = 0;
    mutable std::optional<TImageBitmap> bitmap_;  // the image for the record, made when asked
    TImageParams params_{this};                   // last: its constructor asks for the image
};

}  // namespace kn
