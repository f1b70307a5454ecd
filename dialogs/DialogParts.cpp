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
constexpr int kTextLeft = 16 + 4;  // a row's name starts right of its icon

}  // namespace

TPanel* MakeDialogFace(QWidget* form, QSize clientSize) {
    auto* face = new TPanel(form, QStringLiteral("Face"));
    face->setGeometry(QRect(QPoint(1, 1), clientSize));
    face->SetWallpaper(WallpaperTile(kFaceTint));
    face->setFont(CaptionFont(12));
    return face;
}

TCaptionParts MakeCaptionPanel(QWidget* face, int width, const QColor& captionColor,
                               const QString& caption) {
    auto* panel = new TPanel(face, QStringLiteral("DrawPanel"));
    panel->setGeometry(0, 0, width, 25);
    panel->SetGradient(Qt::white, QColor(255, 228, 202));
    panel->setFont(CaptionFont(16, true, true));
    panel->SetCaption(caption, Qt::AlignLeft | Qt::AlignVCenter, 8);
    panel->SetCaptionColor(captionColor);

    auto* exit = new TSpeedButton(panel, QStringLiteral("bt_Exit"));
    exit->setGeometry(width - 30, 0, 30, 25);
    exit->SetHint(QStringLiteral("Exit"));
    exit->SetGlyph(MakeGlyph(Glyph::Exit, 18, FormColor()));
    return {panel, exit, new TCaptionDrag(panel)};
}

namespace {

QLabel* StyleDialogLabel(QLabel* label, const char* name, const QString& text, const QRect& place,
                         Qt::Alignment alignment) {
    label->setText(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setAlignment(alignment);
    label->setTextFormat(Qt::PlainText);
    label->setFont(CaptionFont(12, true));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, kLabelColor);
    label->setPalette(colours);
    return label;
}

}  // namespace

QLabel* MakeDialogLabel(QWidget* parent, const char* name, const QString& text, const QRect& place,
                        Qt::Alignment alignment) {
    return StyleDialogLabel(new QLabel(parent), name, text, place, alignment);
}

TElidedLabel* MakeElidedLabel(QWidget* parent, const char* name, const QRect& place) {
    auto* label = new TElidedLabel(parent);
    StyleDialogLabel(label, name, QString(), place, Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

TSpeedButton* MakeTextButton(QWidget* parent, const char* name, const QString& caption,
                             const QRect& place) {
    auto* button = new TSpeedButton(parent, QString::fromLatin1(name));
    button->setText(caption);
    button->setGeometry(place);
    button->setFont(CaptionFont(13, true));
    button->SetColor(QColor(255, 228, 202));
    button->SetCaptionColor(FormColor());
    button->SetHoverColor(QColor(255, 255, 255));
    return button;
}

TSpeedButton* MakeGlyphButton(QWidget* parent, const char* name, const QString& hint,
                              const QPixmap& glyph, const QRect& place) {
    auto* button = new TSpeedButton(parent, QString::fromLatin1(name));
    button->setGeometry(place);
    button->SetHint(hint);
    button->SetGlyph(glyph);
    return button;
}

TPanel* MakeEmptyListPanel(QWidget* parent, const QRect& place) {
    auto* panel = new TPanel(parent, QStringLiteral("Panel2"));
    panel->setGeometry(place);
    panel->SetColor(QColor(255, 248, 240));
    panel->SetBorderColor(FormColor());
    panel->setFont(CaptionFont(12, true));
    panel->SetCaptionColor(FormColor());
    panel->SetCaption(QStringLiteral("No supported files in the selected folder"));
    return panel;
}

TIconRowDelegate::TIconRowDelegate(QObject* parent, const std::vector<QPixmap>* icons,
                                   std::function<int(const QString& name)> iconOf)
    : QStyledItemDelegate(parent), icons_(icons), iconOf_(std::move(iconOf)) {}

void TIconRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& colours = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? colours.highlight() : colours.base());
    const QString name = index.data(Qt::DisplayRole).toString();
    const int icon = iconOf_(name);
    if (icon >= 0 && icon < static_cast<int>(icons_->size()))
        painter->drawPixmap(option.rect.left() + 2, option.rect.top(), (*icons_)[icon]);
    painter->setPen(selected ? colours.highlightedText().color() : colours.text().color());
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(kTextLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      ShownName(name, option.font, option.rect.width()));
    painter->restore();
}

QString TIconRowDelegate::ShownName(const QString& name, const QFont& font, int rowWidth) {
    return ElideAtEnd(name, QFontMetrics(font), rowWidth - kTextLeft);
}

bool TIconRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString name = index.data(Qt::DisplayRole).toString();
    if (ShownName(name, option.font, option.rect.width()) != name)
        QToolTip::showText(event->globalPos(), name, view);
    else
        QToolTip::hideText();
    return true;
}

QSize TIconRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    return QSize(option.rect.width(), 16);
}

QListWidget* MakeFileList(QWidget* parent, const char* name, const QRect& place) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(place);
    list->setFont(CaptionFont(12));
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
    painter.drawRoundedRect(QRectF(0.5, 1.5, 15, 13), 2, 2);
    if (!mark.isEmpty()) {
        QFont font = CaptionFont(mark.size() > 2 ? 6 : 8, true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 1, 16, 14), Qt::AlignCenter, mark);
    }
    return icon;
}

QString WithTrailingSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace kn
