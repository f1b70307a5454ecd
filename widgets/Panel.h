#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <optional>

namespace kn {

// A plain panel of the window designs: a fill (a colour, a vertical gradient or a tiled
// wallpaper), an optional 1-pixel border, an optional caption with an optional icon before it,
// and optionally a sizing grip in its bottom-right corner. Children are laid out by the owner;
// a new caption asks the panel's layout, when it has one, to make room for it.
class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr, const QString& objectName = QString());

    void SetColor(const QColor& color);
    void SetGradient(const QColor& top, const QColor& bottom);
    void SetWallpaper(const QPixmap& tile);
    void SetBorderColor(const QColor& color);
    void SetCaption(const QString& caption, Qt::Alignment alignment = Qt::AlignCenter,
                    int margin = 0);
    void SetCaptionColor(const QColor& color);
    void SetIcon(const QPixmap& icon);
    void SetSizeGrip(bool on);
    // A caption wider than the panel is cut at its end with "…", and the panel's tooltip then
    // shows it whole (off: it is clipped at the border).
    void SetElidedCaption(bool on);

    QString Caption() const { return caption_; }
    // A caption that wraps at word breaks onto more lines where the panel is too narrow for it
    // (by default it stays one line).
    void SetCaptionWraps(bool wraps);
    bool CaptionWraps() const { return wraps_; }
    // What the caption, its icon and its margin take in the panel's font: on one line, or, for a
    // caption that wraps, in a panel `width` pixels wide.
    QSize CaptionSize(int width = -1) const;
    QColor CaptionColor() const { return captionColor_; }
    // The caption as the panel draws it, and what its tooltip shows (empty while the caption
    // fits, or the tooltip set with setToolTip).
    QString ShownCaption() const;
    QString ToolTipText() const;

signals:
    // The panel changed size, so what its owner places on it can follow.
    void Resized();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Presses, moves and releases on a panel are its own, as a control's are: they do not pass
    // on to the panel it lies on, so a press on a caption or a status panel is no press on the
    // title bar or the sizing grip under it. Context menus still pass on.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Where the caption is drawn: inside the border, after the icon and the margin.
    QRect CaptionRect() const;

    std::optional<QColor> color_;
    std::optional<std::pair<QColor, QColor>> gradient_;
    QPixmap wallpaper_;
    std::optional<QColor> border_;
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    int margin_ = 0;
    bool wraps_ = false;
    QColor captionColor_ = Qt::black;
    QPixmap icon_;
    bool sizeGrip_ = false;
    bool elided_ = false;
};

}  // namespace kn
