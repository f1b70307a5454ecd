/*
 * Places controls at fixed design boxes and lets PlaceDesign grow and shift them by what their
 * text needs. Each entry holds a layout item, its design box, its anchor and, for reserved room, a
 * need callback; Placement measures the entries in order for PlaceDesign. minimumSize keeps the
 * width-0 placement until invalidate, which also invalidates the design layout one container out,
 * so nested layouts are remeasured outwards. setGeometry sets each widget directly and lays out a
 * nested design layout at once.
 */
#include "widgets/DesignLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidgetItem>
#include <algorithm>

#include "widgets/ElidedLabel.h"
#include "widgets/SpeedButton.h"

namespace kn {
namespace {

// Room around one line of text inside an edit box's or a drop-down list's frame, above and below
// together.
constexpr int kEditMargins = 4;

DesignBox BoxOf(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// The design layout of the container that `layout`'s container stands in, if it has one.
TDesignLayout* EnclosingLayout(const QLayout& layout) {
    // The layout's container is the `inner` of PlaceContainer; its parent is the outer container,
    // whose layout counts only if it is a TDesignLayout.
    const QWidget* container = layout.parentWidget();
    const QWidget* outer = container ? container->parentWidget() : nullptr;
    return outer ? qobject_cast<TDesignLayout*>(outer->layout()) : nullptr;
}

}  // namespace

QSize TextNeed(const QWidget& widget, int width) {
    // A nested design layout answers with its cached least size; the width passed in plays no
    // part.
    if (const auto* inner = qobject_cast<const TDesignLayout*>(widget.layout()))
        return inner->minimumSize();
    const int line = widget.fontMetrics().height();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        const int frame = 2 * (label->frameWidth() + label->margin());
        // Elided and empty labels ask for no width, only one line plus the frame above and below.
        if (qobject_cast<const TElidedLabel*>(label) || label->text().isEmpty())
            return {0, line + frame};
        if (label->wordWrap()) {
            // Wider only where a word does not fit the line.
            const QRect text = label->fontMetrics().boundingRect(
                QRect(0, 0, std::max(width - frame, 1), QWIDGETSIZE_MAX),
                int(label->alignment()) | Qt::TextWordWrap, label->text());
            // With width 100 and a frame of 4, the text wraps in 96; if one word measures 120, the
            // label asks for 124 wide and for its height at 124.
            const int wide = std::max(width, text.width() + frame);
            return {wide, label->heightForWidth(wide)};
        }
        return label->sizeHint();
    }
    if (const auto* button = qobject_cast<const TSpeedButton*>(&widget))
        return button->ContentSize();
    if (qobject_cast<const QCheckBox*>(&widget) || qobject_cast<const QRadioButton*>(&widget)) {
        // Radio buttons and check boxes have different indicator metrics; the height is the taller
        // of one text line and the indicator.
        const QStyle::PixelMetric metric = qobject_cast<const QRadioButton*>(&widget)
                                               ? QStyle::PM_ExclusiveIndicatorHeight
                                               : QStyle::PM_IndicatorHeight;
        const int indicator = widget.style()->pixelMetric(metric, nullptr, &widget);
        return {widget.sizeHint().width(), std::max(line, indicator)};
    }
    if (qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget)) {
        const int frame =
            widget.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &widget);
        int width = 0;
        // A drop-down list is as wide as its longest item and its arrow; an edit box scrolls.
        if (const auto* list = qobject_cast<const QComboBox*>(&widget)) {
            int widest = 0;
            for (int i = 0; i < list->count(); ++i)
                widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
            QStyleOptionComboBox option;
            option.initFrom(list);
            width = list->style()
                        ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, line), list)
                        .width();
        }
        // With a 16-pixel line and a 2-pixel frame: 16 + 4 + 2 × 2 = 24 pixels high.
        return {width, line + kEditMargins + 2 * frame};
    }
    return {0, 0};
}

TDesignLayout::TDesignLayout(QWidget* container, QSize designSize)
    : QLayout(container), designSize_(designSize) {
    // No margins or spacing: design boxes map one to one onto the container's pixels.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // A group box keeps its title out of its contents rectangle; the design counts from its
    // corner.
    container->setAttribute(Qt::WA_LayoutOnEntireRect);
}

TDesignLayout::~TDesignLayout() {
    // The layout owns every item, widget items and spacers alike; deleting a QWidgetItem leaves
    // its widget a child of the container.
    for (Entry& entry : entries_)
        delete entry.item;
}

void TDesignLayout::Place(QWidget* widget, const QRect& design, DesignAnchor anchor) {
    addChildWidget(widget);
    // The widget stands at its design box at once, before any layout pass runs.
    widget->setGeometry(design);
    entries_.push_back({new QWidgetItem(widget), design, anchor, {}});
    invalidate();
}

TDesignLayout* TDesignLayout::PlaceContainer(QWidget* inner, const QRect& design,
                                             DesignAnchor anchor) {
    auto* layout = new TDesignLayout(inner, design.size());
    Place(inner, design, anchor);
    // Controls placed later into the returned layout invalidate it, and through EnclosingLayout
    // this one too, since inner is a child of this container.
    return layout;
}

void TDesignLayout::Reserve(const QRect& design, std::function<QSize()> need, DesignAnchor anchor) {
    // A spacer holds the room; at each placement `need` is called instead of measuring a widget.
    entries_.push_back(
        {new QSpacerItem(design.width(), design.height()), design, anchor, std::move(need)});
    invalidate();
}

void TDesignLayout::addItem(QLayoutItem* item) {
    // Items that are not widgets take their own geometry as their design box; every item added
    // this way anchors left and has no need callback.
    const QRect design = item->widget() ? item->widget()->geometry() : item->geometry();
    entries_.push_back({item, design, DesignAnchor::Left, {}});
    invalidate();
}

QLayoutItem* TDesignLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? entries_[static_cast<size_t>(index)].item : nullptr;
}

QLayoutItem* TDesignLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = entries_[static_cast<size_t>(index)].item;
    // Once erased, the item is no longer deleted by the destructor: the caller owns it.
    entries_.erase(entries_.begin() + index);
    invalidate();
    return item;
}

int TDesignLayout::count() const {
    return static_cast<int>(entries_.size());
}

DesignPlacement TDesignLayout::Placement(int containerWidth) const {
    std::vector<DesignItem> items;
    items.reserve(entries_.size());
    for (const Entry& entry : entries_) {
        const QWidget* widget = entry.item->widget();
        // Reserved room asks its callback; a widget is measured by TextNeed at its design width.
        const QSize need = entry.need
                               ? entry.need()
                               : (widget ? TextNeed(*widget, entry.design.width()) : QSize());
        items.push_back({BoxOf(entry.design), need.width(), need.height(), entry.anchor});
    }
    return PlaceDesign(items, designSize_.width(), designSize_.height(), containerWidth);
}

QSize TDesignLayout::minimumSize() const {
    if (!least_.isValid()) {
        // Width 0 asks PlaceDesign for the least width and height; the result stays cached until
        // invalidate resets it.
        const DesignPlacement placed = Placement(0);
        least_ = QSize(placed.width, placed.height);
    }
    return least_;
}

QSize TDesignLayout::sizeHint() const {
    return minimumSize();
}

void TDesignLayout::invalidate() {
    least_ = QSize();
    QLayout::invalidate();
    // The container's need changes with what it holds: the layout it stands in measures it again.
    if (TDesignLayout* enclosing = EnclosingLayout(*this))
        enclosing->invalidate();
}

void TDesignLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const DesignPlacement placed = Placement(rect.width());
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Boxes are read by the same index as entries_, and offset by the layout's rectangle.
        const DesignBox& box = placed.boxes[i];
        const QRect place(rect.x() + box.x, rect.y() + box.y, box.width, box.height);
        // Set on the widget itself: a layout item leaves a hidden widget where it was.
        QWidget* widget = entries_[i].item->widget();
        if (!widget) {
            entries_[i].item->setGeometry(place);
            continue;
        }
        // The inner layout, if any, then gets the inner widget's own rectangle, starting at its
        // top-left corner.
        widget->setGeometry(place);
        // What a container holds stands in place at once, not only once its own layout request
        // comes round.
        if (auto* inner = qobject_cast<TDesignLayout*>(widget->layout()))
            inner->setGeometry(QRect(QPoint(0, 0), place.size()));
    }
}

}  // namespace kn
