#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <optional>

#include "metadata/ImageParams.h"
#include "metadata/ImageParamsOwner.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// Shows one image, centred, at a zoom in percent; with AutoFit on the zoom is the one that fits
// the image into the view whenever the view updates. An emptied view holds a 1 x 1 image in its
// background colour, which counts as empty. Its parameter record (IOParams) holds the shown
// image's metadata; the view is that record's owner.
class TImageView : public QWidget, public IImageParamsOwner {
    Q_OBJECT
public:
    explicit TImageView(QWidget* parent = nullptr, const QString& objectName = QString());

    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }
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

    TImageParams& IOParams() { return params_; }
    const TImageParams& IOParams() const { return params_; }
    const TImageBitmap* CurrentImage() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();

    QImage image_;
    QColor background_ = Qt::black;
    QPixmap wallpaper_;
    bool autoFit_ = false;
    double zoom_ = 100;
    mutable std::optional<TImageBitmap> bitmap_;  // the image for the record, made when asked
    TImageParams params_{this};                   // last: its constructor asks for the image
};

}  // namespace kn
