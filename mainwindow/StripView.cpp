#include "mainwindow/StripView.h"

namespace kn {

StripGeometry StripGeometryOf(const TThumbView& view) {
    const ThumbLayout& layout = view.Layout();
    StripGeometry geometry;
    geometry.thumbWidth = layout.thumbWidth;
    geometry.cellHeight = layout.CellHeight();
    geometry.horizBorder = layout.horizBorder;
    geometry.vertBorder = layout.vertBorder;
    geometry.columns = layout.Columns(view.width());
    geometry.clientWidth = view.width();
    geometry.clientHeight = view.height();
    geometry.count = view.ImageCount();
    return geometry;
}

bool ThumbStripView::FullyVisible(int index) const {
    return StripGeometryOf(view_).FullyVisible(index, view_.ViewY());
}

int ThumbStripView::CellContentY(int index) const {
    return StripGeometryOf(view_).CellContentY(index);
}

}  // namespace kn
