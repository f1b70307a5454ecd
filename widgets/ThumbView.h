#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLine>
#include <QPixmap>
#include <QWidget>
#include <optional>
#include <unordered_map>

#include "metadata/ImageParams.h"
#include "widgets/logic/StripGeometry.h"

namespace kn {

// What a thumbnail view's Bitmap gives of an image: its thumbnail (istThumb) or its full
// pixels (istNormal).
enum class TStoreType {
    istThumb,
    istNormal,
};

enum class TThumbStyle { tvsFlat };

// What a thumbnail view shows. The view keeps none of it: the images belong to their owner,
// which tells the view of every change of their count or order.
class IThumbSource {
public:
    virtual ~IThumbSource() = default;
    virtual int ThumbCount() const = 0;
    // The stored thumbnail, reduced again to the cell's picture box when it is drawn.
    virtual QImage ThumbImage(int index) const = 0;
    // The full pixels, decoded now when needed; raises kn::Error when they cannot be.
    virtual QImage FullImage(int index) const = 0;
    virtual QSize FullSize(int index) const = 0;
    // The image's parameter record, the one its owner keeps.
    virtual const TImageParams& Record(int index) const = 0;
    virtual QString TopCaption(int index) const = 0;
    virtual QString BottomCaption(int index) const = 0;
};

// A grid of thumbnails with a caption above and below each inside its cell, a selection, a tiled
// wallpaper and a vertical view position (no scroll bars), showing the images of its source.
class TThumbView : public QWidget {
    Q_OBJECT
public:
    explicit TThumbView(QWidget* parent = nullptr, const QString& objectName = QString());
    ~TThumbView() override;

    // The images shown; the source outlives the view or is taken away first.
    void SetSource(const IThumbSource* source);

    // Settings.
    TStoreType StoreType() const { return storeType_; }
    void SetStoreType(TStoreType type) { storeType_ = type; }
    // The grid's settings; Geometry() adds the view's size and image count to them.
    StripGeometry& Layout() { return layout_; }
    const StripGeometry& Layout() const { return layout_; }
    StripGeometry Geometry() const;
    void SetSelectionColor(const QColor& color);
    QColor SelectionColor() const { return selectionColor_; }
    void SetWallpaper(const QPixmap& tile);
    void SetCellBackground(bool on);
    bool CellBackground() const { return cellBackground_; }
    void SetTopTextFont(const QFont& font);
    void SetBottomTextFont(const QFont& font);
    QFont TopTextFont() const { return topFont_; }
    QFont BottomTextFont() const { return bottomFont_; }
    TThumbStyle Style() const { return TThumbStyle::tvsFlat; }

    // The source's images; an index that names none raises kn::Error.
    int ImageCount() const { return source_ ? source_->ThumbCount() : 0; }
    QImage Thumbnail(int index) const;
    // The full image with istNormal, else the thumbnail.
    QImage Bitmap(int index) const;
    QSize ImageSize(int index) const;
    const TImageParams& Params(int index) const;
    QString TopText(int index) const;
    QString BottomText(int index) const;

    // What the source tells: image `index` went (the selection follows the images after it),
    // every image went, or anything else changed (the view is drawn again).
    void ImageRemoved(int index);
    void ImagesCleared();
    void ImagesChanged();

    // Selection: -1 when nothing is selected.
    int SelectedImage() const { return selected_; }
    void SetSelectedImage(int index);
    void DeselectAll();

    // View position.
    int ViewY() const { return viewY_; }
    void SetViewY(int y);
    int MaxViewY() const;
    int ImageAt(const QPoint& point) const;

    // Whether a press of the left button selects the image under the mouse (on at start).
    void SetMouseSelect(bool on) { mouseSelect_ = on; }
    bool MouseSelect() const { return mouseSelect_; }

    // A line drawn over the thumbnails (where a dragged thumbnail would go), or none.
    void SetInsertionLine(const std::optional<QLine>& line, const QColor& color, int width);
    std::optional<QLine> InsertionLine() const { return line_; }

signals:
    // The user selected an image with the mouse.
    void ImageSelect(int index);
    // The mouse moved over the view (or anywhere while a button pressed on it is held).
    void MouseMoved(int x, int y, Qt::MouseButtons buttons);
    void MouseReleased(Qt::MouseButton button, int x, int y);
    // The wheel turned over the view (120 a notch, positive away from the user); sent before
    // the view scrolls for it.
    void MouseWheel(int delta);
    // The view scrolled itself (for the wheel or the keyboard: change code 0).
    void ViewChange(int code);
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CheckIndex(int index) const;
    const QImage& Shown(int index, QSize box) const;
    void UpdateTextHeights();

    const IThumbSource* source_ = nullptr;
    TStoreType storeType_ = TStoreType::istThumb;
    StripGeometry layout_;
    QColor selectionColor_ = QColor(0, 120, 215);
    QPixmap wallpaper_;
    bool cellBackground_ = true;
    QFont topFont_;
    QFont bottomFont_;
    // The thumbnails as drawn, reduced once to the cells' picture box, by the stored
    // thumbnail's cache key.
    mutable std::unordered_map<qint64, QImage> shown_;
    mutable QSize shownBox_;
    int selected_ = -1;
    int viewY_ = 0;
    bool mouseSelect_ = true;
    std::optional<QLine> line_;
    QColor lineColor_;
    int lineWidth_ = 1;
};

}  // namespace kn
