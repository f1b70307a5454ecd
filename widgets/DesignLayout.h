#pragma once

#include <QLayout>
#include <QRect>
#include <functional>
#include <vector>

#include "widgets/logic/DesignPlacement.h"

namespace kn {

// The layout of a window or panel drawn to a fixed design: each control stands at its design
// box, grown where its text in the font it is shown in needs more, pushing its neighbours as
// PlaceDesign says; the container is never smaller than its design and grows to hold what grew.
// With the design's fonts every control stands exactly where the design puts it. Hidden
// controls keep their place, so that one shown later (a panel of options, the other of two
// buttons) stands where it belongs. Design boxes count from the container's top-left corner
// (its whole rectangle, a group box's title included).
class TDesignLayout : public QLayout {
    Q_OBJECT
public:
    // Lays out `container`, whose design size is `designSize`.
    TDesignLayout(QWidget* container, QSize designSize);
    ~TDesignLayout() override;

    // Places `widget`, a child of the container, at `design`.
    void Place(QWidget* widget, const QRect& design, DesignAnchor anchor = DesignAnchor::Left);
    // Places `inner`, a child of the container holding controls of its own, at `design`, and
    // gives it the layout its controls are placed with, in its own coordinates.
    TDesignLayout* PlaceContainer(QWidget* inner, const QRect& design,
                                  DesignAnchor anchor = DesignAnchor::Left);
    // Keeps room at `design` for what the container draws itself (a caption, a group's title),
    // as large as `need` says at each layout.
    void Reserve(const QRect& design, std::function<QSize()> need,
                 DesignAnchor anchor = DesignAnchor::Left);

    QSize DesignSize() const { return designSize_; }

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;
    // A widget added by Qt's own means stands at its present geometry.
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

private:
    struct Entry {
        QLayoutItem* item;
        QRect design;
        DesignAnchor anchor;
        std::function<QSize()> need;  // set for reserved room
    };
    DesignPlacement Placement(int containerWidth) const;

    QSize designSize_;
    std::vector<Entry> entries_;
    mutable QSize least_;  // the last minimum computed, until invalidated
};

// What a control's text needs, in the font it is shown in, for a control `width` pixels wide: a
// label its text's size (a wrapped one its height at that width, one that cuts its text with
// "…" one line's height); a button, check box or radio button its caption beside its glyph or
// indicator; an edit box or a drop-down list one line of text inside its frame; a container laid
// out by TDesignLayout that layout's least size. Other controls (views, lists, trees, bars)
// need nothing: the design's size is theirs.
QSize TextNeed(const QWidget& widget, int width);

}  // namespace kn
