#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <string>

#include "tests/mainwindow/WindowParts.h"

namespace kn::test {

// Which hover panels of the title are open, in the order buttons, notebook menu, images menu:
// "B-I" for the buttons and the images menu.
inline std::string OpenHoverPanels(const FrameParts& frame) {
    std::string open;
    open += frame.ButtonsPanel()->isVisible() ? 'B' : '-';
    open += frame.AlbumPanel()->isVisible() ? 'N' : '-';
    open += frame.ImagesPanel()->isVisible() ? 'I' : '-';
    return open;
}

// Moves the pointer onto a widget: to `at`, or to its centre.
inline void PointAt(QWidget* widget, QPoint at = QPoint()) {
    QTest::mouseMove(widget, at.isNull() ? widget->rect().center() : at);
}

}  // namespace kn::test
