/*
 * Adapts a thumbnail view to the IStripView interface that the scroll logic works on, forwarding
 * each call to the referenced view.
 */
#pragma once

#include "mainwindow/logic/StripScroll.h"
#include "widgets/ThumbView.h"

namespace kn {

// The scroll rules acting on the real strip.
class ThumbStripView : public IStripView {
public:
    explicit ThumbStripView(TThumbView& view) : view_(view) {}

    int ImageCount() const override { return view_.ImageCount(); }
    int ViewY() const override { return view_.ViewY(); }
    void SetViewY(int viewY) override { view_.SetViewY(viewY); }
    int MaxViewY() const override { return view_.MaxViewY(); }
    bool FullyVisible(int index) const override;
    int CellContentY(int index) const override;

private:
    // Held by reference, so the view must outlive this adapter.
    TThumbView& view_;
};

}  // namespace kn
