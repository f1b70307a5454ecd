/*
 * Answers visibility and cell-position queries through the wrapped view's geometry, passing it the
 * current scroll offset.
 */
#include "mainwindow/StripView.h"

namespace kn {

bool ThumbStripView::FullyVisible(int index) const {
    return view_.Geometry().FullyVisible(index, view_.ViewY());
}

int ThumbStripView::CellContentY(int index) const {
    return view_.Geometry().CellContentY(index);
}

}  // namespace kn
