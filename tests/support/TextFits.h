#pragma once

// Whether a window shows every text whole in the fonts it is shown in: measured here from the
// fonts and the controls' rectangles, not from what the window's layout thought they need.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <string>
#include <vector>

#include "tests/support/FindPart.h"
#include "widgets/ElidedLabel.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"

namespace kn::test {

inline std::string NameOf(const QWidget& widget) {
    return widget.objectName().toStdString() + " (" + widget.metaObject()->className() + ")";
}

inline std::string SizeText(QSize need, QSize room) {
    return std::to_string(need.width()) + "x" + std::to_string(need.height()) + " in " +
           std::to_string(room.width()) + "x" + std::to_string(room.height());
}

// Why `widget`'s text is cut, or "" when it is shown whole.
inline std::string TextCut(const QWidget& widget) {
    const QFontMetrics metrics(widget.font());
    QSize need;
    QSize room;
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        const int margin = label->margin();
        const QRect inside = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        room = inside.size();
        if (qobject_cast<const TElidedLabel*>(label)) {
            // Cut in its width on purpose (with "…"); its line must stand whole.
            need = QSize(0, metrics.height());
        } else {
            if (label->text().isEmpty())
                return "";
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            need = metrics.boundingRect(inside, flags, label->text()).size();
        }
    } else if (const auto* button = qobject_cast<const TSpeedButton*>(&widget)) {
        if (button->text().isEmpty())
            return "";
        const QSize caption = metrics.size(Qt::TextShowMnemonic, button->text());
        const int glyph = button->Glyph().isNull() ? 0 : button->Glyph().width() + 3;
        need = QSize(caption.width() + glyph, caption.height());
        room = button->size();
    } else if (qobject_cast<const QCheckBox*>(&widget) ||
               qobject_cast<const QRadioButton*>(&widget)) {
        const auto& button = static_cast<const QAbstractButton&>(widget);
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        const bool check = qobject_cast<const QCheckBox*>(&widget) != nullptr;
        room = widget.style()
                   ->subElementRect(
                       check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                       &option, &widget)
                   .size();
        need = QSize(metrics.size(Qt::TextShowMnemonic, button.text()).width(), metrics.height());
    } else if (qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget)) {
        const int frame =
            widget.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &widget);
        need = QSize(0, metrics.height());
        room = QSize(0, widget.height() - 2 * frame);
    } else if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
        // Where the style draws the title, from the left edge, and as much room again after it.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        need = QSize(title.right() + 1 + title.left(), title.bottom() + 1);
        room = group->size();
    } else if (const auto* panel = qobject_cast<const TPanel*>(&widget)) {
        if (panel->Caption().isEmpty())
            return "";
        // The caption is drawn left of the panel's controls.
        int free = panel->width();
        for (const QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isHidden())
                free = std::min(free, child->x());
        need = panel->CaptionSize(panel->CaptionWraps() ? free : -1);
        room = QSize(free, panel->height());
    } else {
        return "";
    }
    if (need.width() <= room.width() && need.height() <= room.height())
        return "";
    return NameOf(widget) + " needs " + SizeText(need, room);
}

// Every named control of `window` (outside the dialogs it owns) whose text is cut, that reaches
// out of the control it lies on, or that covers part of a shown control beside it (a panel may
// lie wholly on a list); empty when every text reads whole. The window's own client area (its
// face) is exempt from the reach test: a window may show only part of it.
inline std::vector<std::string> CutTexts(const QWidget& window) {
    std::vector<std::string> faults;
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    const auto shown = [&](const QWidget* widget) {
        return !widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_") &&
               !widget->isWindow() && OwnPart(window, widget) && widget->isVisibleTo(&window);
    };
    for (const QWidget* widget : widgets) {
        // What the user cannot see (a panel of another format) is laid out when it is shown.
        if (!shown(widget))
            continue;
        const std::string cut = TextCut(*widget);
        if (!cut.empty())
            faults.push_back(cut);
        const QWidget* parent = widget->parentWidget();
        if (parent && parent != &window &&
            !QRect(QPoint(0, 0), parent->size()).contains(widget->geometry()))
            faults.push_back(NameOf(*widget) + " reaches out of " + NameOf(*parent));
        for (const QWidget* other : widgets) {
            if (other <= widget || other->parentWidget() != parent || !shown(other))
                continue;
            const QRect a = widget->geometry(), b = other->geometry();
            if (a.intersects(b) && !a.contains(b) && !b.contains(a))
                faults.push_back(NameOf(*widget) + " covers part of " + NameOf(*other));
        }
    }
    return faults;
}

}  // namespace kn::test
