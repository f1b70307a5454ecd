#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <optional>

namespace kn {

// A flat button of the window designs: a glyph, an optional caption beside it (left-aligned at a
// margin or centred), drawn in its hover colour while the pointer is over it. A toggle button is
// made with setCheckable(true). Its hint is the tooltip.
class TSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr, const QString& objectName = QString());

    void SetGlyph(const QPixmap& glyph);
    QPixmap Glyph() const { return glyph_; }
    void SetCaptionLayout(Qt::Alignment alignment, int margin);
    void SetCaptionColor(const QColor& color);
    void SetHoverColor(const QColor& color);
    void SetColor(const QColor& color);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint) { setToolTip(hint); }

    QSize sizeHint() const override;
    // What the glyph and the caption need to be drawn whole, with room for the frame drawn
    // around a pressed or hovered button. Not a size hint: the window designs place their
    // buttons themselves.
    QSize ContentSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap glyph_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    int margin_ = 0;
    QColor captionColor_ = Qt::black;
    std::optional<QColor> hoverColor_;
    std::optional<QColor> color_;
};

}  // namespace kn
