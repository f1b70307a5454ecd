/*
 * Factory functions for the pieces dialogs share, plus a list-row delegate. MakeDialogFace is the
 * starting point: it returns the layout that the other makers place into, and PlaceContainer gives
 * each panel its own nested layout. Each maker creates a widget on the layout's container, styles
 * it, then places it at its design rectangle. Reserve registers a callback reporting the room a
 * caption needs. TIconRowDelegate paints rows from a shared icon vector and an index callback, and
 * uses ShownName both for painting and for choosing whether to show a tooltip, so the tooltip
 * appears exactly when the painted name is cut.
 */
#include "dialogs/DialogParts.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "widgets/Colors.h"
#include "widgets/ElideText.h"
#include "widgets/Glyphs.h"

namespace kn {
namespace {

const QColor kFaceTint(255, 240, 225);
const QColor kLabelColor(60, 30, 0);
// The icon is drawn 2 pixels from the row's left and is 16 wide, so it ends at 18; the name starts
// 2 pixels after that.
constexpr int kTextLeft = 16 + 4;  // a row's name starts right of its icon

}  // namespace

TDesignLayout* MakeDialogFace(QWidget* form, QSize clientSize) {
    auto* face = new TPanel(form, QStringLiteral("Face"));
    // The offset of (1, 1) leaves the form's one-pixel border uncovered, and the layout's design
    // coordinates start at the face's top-left.
    face->setGeometry(QRect(QPoint(1, 1), clientSize));
    face->SetWallpaper(WallpaperTile(kFaceTint));
    face->setFont(CaptionFont(12));
    return new TDesignLayout(face, clientSize);
}

TCaptionParts MakeCaptionPanel(TDesignLayout& face, const QColor& captionColor,
                               const QString& caption) {
    // Taken from the design size rather than the current width, so the panel's rectangles below
    // stay in design coordinates.
    const int width = face.DesignSize().width();
    auto* panel = new TPanel(face.parentWidget(), QStringLiteral("DrawPanel"));
    panel->SetGradient(Qt::white, QColor(255, 228, 202));
    panel->setFont(CaptionFont(16, true, true));
    panel->SetCaption(caption, Qt::AlignLeft | Qt::AlignVCenter, 8);
    panel->SetCaptionColor(captionColor);
    TDesignLayout* inner = face.PlaceContainer(panel, QRect(0, 0, width, 25), DesignAnchor::Span);
    // The caption is drawn left of the exit button; a longer one widens the dialog.
    inner->Reserve(QRect(0, 0, width - 30, 25), [panel] { return panel->CaptionSize(); });

    auto* exit = new TSpeedButton(panel, QStringLiteral("bt_Exit"));
    exit->SetHint(QStringLiteral("Exit"));
    exit->SetGlyph(MakeGlyph(Glyph::Exit, 18, FormColor()));
    inner->Place(exit, QRect(width - 30, 0, 30, 25), DesignAnchor::Right);
    auto* drag = new TCaptionDrag(panel);
    drag->setObjectName(QStringLiteral("Drag"));
    return {panel, exit, drag};
}

namespace {

// Shared by plain and elided labels so both look the same; an elided label starts with empty text,
// which the dialog fills in later.
QLabel* StyleDialogLabel(TDesignLayout& layout, QLabel* label, const char* name,
                         const QString& text, const QRect& place, Qt::Alignment alignment) {
    label->setText(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(alignment);
    label->setTextFormat(Qt::PlainText);
    label->setFont(CaptionFont(12, true));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, kLabelColor);
    label->setPalette(colours);
    layout.Place(label, place);
    return label;
}

}  // namespace

QLabel* MakeDialogLabel(TDesignLayout& layout, const char* name, const QString& text,
                        const QRect& place, Qt::Alignment alignment) {
    return StyleDialogLabel(layout, new QLabel(layout.parentWidget()), name, text, place,
                            alignment);
}

TElidedLabel* MakeElidedLabel(TDesignLayout& layout, const char* name, const QRect& place,
                              Qt::Alignment alignment) {
    auto* label = new TElidedLabel(layout.parentWidget());
    // Returns the TElidedLabel itself rather than the QLabel pointer StyleDialogLabel gives back,
    // so callers keep the derived type without a cast.
    StyleDialogLabel(layout, label, name, QString(), place, alignment);
    return label;
}

TSpeedButton* MakeTextButton(TDesignLayout& layout, const char* name, const QString& caption,
                             const QRect& place) {
    auto* button = new TSpeedButton(layout.parentWidget(), QString::fromLatin1(name));
    button->setText(caption);
    button->setFont(CaptionFont(13, true));
    button->SetColor(QColor(255, 228, 202));
    button->SetCaptionColor(FormColor());
    button->SetHoverColor(QColor(255, 255, 255));
    layout.Place(button, place);
    return button;
}

TSpeedButton* MakeGlyphButton(TDesignLayout& layout, const char* name, const QString& hint,
                              const QPixmap& glyph, const QRect& place) {
    auto* button = new TSpeedButton(layout.parentWidget(), QString::fromLatin1(name));
    button->SetHint(hint);
    button->SetGlyph(glyph);
    layout.Place(button, place);
    return button;
}

QLineEdit* MakeEditBox(TDesignLayout& layout, const char* name, const QRect& place) {
    auto* edit = new QLineEdit(layout.parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    layout.Place(edit, place);
    return edit;
}

TPanel* MakeEmptyListPanel(TDesignLayout& layout, const QRect& place) {
    auto* panel = new TPanel(layout.parentWidget(), QStringLiteral("Panel2"));
    panel->SetColor(QColor(255, 248, 240));
    panel->SetBorderColor(FormColor());
    panel->setFont(CaptionFont(12, true));
    panel->SetCaptionColor(FormColor());
    panel->SetCaption(QStringLiteral("No supported files in the selected folder"));
    // A caption too wide for the panel goes on more lines, and the panel grows downwards over
    // the list rather than over what stands beside it.
    panel->SetCaptionWraps(true);
    TDesignLayout* inner = layout.PlaceContainer(panel, place);
    // The design width is captured by value, so the measure wraps at that width every time it is
    // asked, whatever size the panel has then.
    inner->Reserve(QRect(QPoint(0, 0), place.size()),
                   [panel, width = place.width()] { return panel->CaptionSize(width); });
    return panel;
}

// The icon vector is held by pointer and read on every paint, so it has to outlive the delegate.
TIconRowDelegate::TIconRowDelegate(QObject* parent, const std::vector<QPixmap>* icons,
                                   std::function<int(const QString& name)> iconOf)
    : QStyledItemDelegate(parent), icons_(icons), iconOf_(std::move(iconOf)) {}

void TIconRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& colours = option.palette;
    // save and restore bracket the pen and font changes, so the view's painter comes back
    // unchanged for the next row.
    painter->save();
    painter->fillRect(option.rect, selected ? colours.highlight() : colours.base());
    const QString name = index.data(Qt::DisplayRole).toString();
    const int icon = iconOf_(name);
    // An index of -1, or any index past the vector's end, draws no icon, but the name still starts
    // at kTextLeft so names stay in line.
    if (icon >= 0 && icon < static_cast<int>(icons_->size()))
        painter->drawPixmap(option.rect.left() + 2, option.rect.top(), (*icons_)[icon]);
    painter->setPen(selected ? colours.highlightedText().color() : colours.text().color());
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(kTextLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      ShownName(name, option.font, option.rect.width()));
    painter->restore();
}

QString TIconRowDelegate::ShownName(const QString& name, const QFont& font, int rowWidth) {
    // The name gets the row width minus kTextLeft: a 200-pixel row leaves 180 pixels for it.
    return ElideAtEnd(name, QFontMetrics(font), rowWidth - kTextLeft);
}

bool TIconRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString name = index.data(Qt::DisplayRole).toString();
    // Uses the same cut as paint; hideText clears a tooltip still shown for another row.
    if (ShownName(name, option.font, option.rect.width()) != name)
        QToolTip::showText(event->globalPos(), name, view);
    else
        QToolTip::hideText();
    // Returns true in both cases, so the base class never shows the model's own tooltip for a row.
    return true;
}

QSize TIconRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // A fixed height of 16 matches the 16 by 16 icons; the width simply follows the option.
    return QSize(option.rect.width(), 16);
}

QListWidget* MakeFileList(TDesignLayout& layout, const char* name, const QRect& place) {
    auto* list = new QListWidget(layout.parentWidget());
    list->setObjectName(QString::fromLatin1(name));
    layout.Place(list, place);
    list->setFont(CaptionFont(12));
    // With uniform sizes the view can size every row from one row's hint instead of measuring
    // each.
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

QPixmap MakeFileTypeIcon(const QString& mark, const QColor& color) {
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color.darker(150));
    painter.setBrush(color);
    // The half-pixel offsets put the one-pixel pen on pixel centres, and the sheet spans 0.5 to
    // 15.5 across, inside the 16 by 16 icon.
    painter.drawRoundedRect(QRectF(0.5, 1.5, 15, 13), 2, 2);
    if (!mark.isEmpty()) {
        // A mark longer than two characters gets 6-pixel type: "ABC" gets 6, "AB" gets 8.
        QFont font = CaptionFont(mark.size() > 2 ? 6 : 8, true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 1, 16, 14), Qt::AlignCenter, mark);
    }
    return icon;
}

QString WithTrailingSlash(const QString& folder) {
    // "/home" becomes "/home/" and "/" stays as it is; an empty string becomes "/".
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace kn
