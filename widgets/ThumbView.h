#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLine>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "codec/ImageFormat.h"
#include "metadata/ImageParams.h"
#include "widgets/ThumbLayout.h"

namespace kn {

// What a thumbnail view keeps of each image besides its thumbnail.
enum class TStoreType {
    istThumb,   // the thumbnail only
    istNormal,  // the full image too, decoded on demand from its encoded copy
};

enum class TThumbStyle { tvsFlat };

// Turns an image's encoded bytes back into pixels; throws kn::Error when it cannot.
using TDecodeFunction = std::function<QImage(const QByteArray& encoded)>;
// Hands out an image's encoded bytes kept outside the view (a private copy on disk); throws
// kn::Error when they cannot be read.
using TEncodedSource = std::function<QByteArray()>;

// A grid of stored thumbnails with a caption above and below each inside its cell, a selection, a
// tiled wallpaper and a vertical view position (no scroll bars). Every image carries a parameter
// record of its own (without owner), which moves and goes with it. Images are appended from
// pixels or from their encoded bytes; with istNormal the full pixels of an encoded image are
// decoded when first asked for and kept within a memory budget: past it, the least recently
// used decoded images are dropped and decoded again when they are next asked for.
class TThumbView : public QWidget {
    Q_OBJECT
public:
    explicit TThumbView(QWidget* parent = nullptr, const QString& objectName = QString());
    ~TThumbView() override;

    // Settings.
    TStoreType StoreType() const { return storeType_; }
    void SetStoreType(TStoreType type) { storeType_ = type; }
    ThumbLayout& Layout() { return layout_; }
    const ThumbLayout& Layout() const { return layout_; }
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

    // Images.
    int ImageCount() const { return static_cast<int>(items_.size()); }
    int AppendImage(const QImage& image);
    // Appends an encoded image of the given format, decoded through the codec layer: once now for
    // its thumbnail and size, and again (istNormal) when its full pixels are asked for.
    int AppendEncoded(const QByteArray& encoded, TImageFormat format);
    // Appends an image whose thumbnail and size are known already: with istNormal the view keeps
    // the encoded bytes and decodes them through `decode` when the full pixels are first asked
    // for; with istThumb it keeps the thumbnail alone.
    int AppendPrepared(const QImage& thumbnail, QSize size, const QByteArray& encoded,
                       TDecodeFunction decode);
    // The same with the encoded bytes kept elsewhere: they are fetched from `source` each time
    // the full pixels are decoded or the bytes are asked for.
    int AppendFromSource(const QImage& thumbnail, QSize size, TEncodedSource source,
                         TDecodeFunction decode);
    void RemoveImage(int index);
    void Clear();
    // Moves image `from` to index `to`; a `to` past the last image moves it to the end.
    void MoveImage(int from, int to);
    QImage Thumbnail(int index) const;
    // Sets the stored thumbnail of an image from `image`, reduced as appended images are.
    void SetThumbnail(int index, const QImage& image);
    // The full image with istNormal (decoded now when needed), else the thumbnail.
    QImage Bitmap(int index) const;
    // Bytes of decoded full images that the view keeps at most (one image is always kept).
    void SetDecodeBudget(qint64 bytes) { decodeBudget_ = bytes; }
    qint64 DecodedBytes() const;
    QSize ImageSize(int index) const;
    // The bytes an encoded image came as (istNormal); empty for an image appended as pixels.
    // Raises kn::Error when bytes kept elsewhere cannot be read.
    QByteArray EncodedBytes(int index) const;
    TImageParams& Params(int index) const;
    QString TopText(int index) const;
    QString BottomText(int index) const;
    void SetTopText(int index, const QString& text);
    void SetBottomText(int index, const QString& text);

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
    struct Item;
    Item& At(int index) const;
    const QImage& Shown(const Item& item, QSize box) const;
    void UpdateTextHeights();

    TStoreType storeType_ = TStoreType::istThumb;
    ThumbLayout layout_;
    QColor selectionColor_ = QColor(0, 120, 215);
    QPixmap wallpaper_;
    bool cellBackground_ = true;
    QFont topFont_;
    QFont bottomFont_;
    void Forget(Item* item) const;

    std::vector<std::unique_ptr<Item>> items_;
    qint64 decodeBudget_ = qint64{512} << 20;
    mutable std::list<Item*> decoded_;  // images decoded from their encoded copy, latest first
    int selected_ = -1;
    int viewY_ = 0;
    bool mouseSelect_ = true;
    std::optional<QLine> line_;
    QColor lineColor_;
    int lineWidth_ = 1;
};

}  // namespace kn
