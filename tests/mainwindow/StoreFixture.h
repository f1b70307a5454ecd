#pragma once

#include <QBuffer>
#include <QImage>
#include <QWheelEvent>

#include "tests/mainwindow/EditorFixture.h"
#include "tests/support/QtImages.h"

namespace kn::test {

// An editor whose image store the tests fill directly: image i is a picture of its own colour
// and size, named by the test, with an optional note and an EXIF Make that names it.
class StoreFixture : public EditorFixture {
protected:
    static QColor ColourOf(int i) { return QColor(40 * i % 256, 255 - 30 * i % 256, 90); }

    void AddImage(const QString& name, const std::string& note = {}, QSize size = {300, 200}) {
        TImageParams params;
        params.Make = name.toStdString();
        const int index = store().AppendPixels(
            Filled(size.width(), size.height(), ColourOf(store().Count())), params, name);
        form().Notebook.SetNote(index, note);
    }

    // Selects image `index` as a click on its thumbnail does.
    void ClickThumbnail(int index) {
        QTest::mouseClick(parts().Strip.ThumbView1(), Qt::LeftButton, {}, ThumbCentre(index));
    }

    QPoint ThumbCentre(int index) const {
        TThumbView& strip = *parts().Strip.ThumbView1();
        const CellBox box = strip.Geometry().ThumbBox(index, strip.ViewY());
        return {box.x + box.width / 2, box.y + box.height / 2};
    }

    std::vector<QString> Names() const {
        std::vector<QString> names;
        for (int i = 0; i < store().Count(); ++i)
            names.push_back(store().Name(i));
        return names;
    }

    std::vector<QString> Frames() const {
        std::vector<QString> frames;
        for (int i = 0; i < parts().Strip.ThumbView1()->ImageCount(); ++i)
            frames.push_back(parts().Strip.ThumbView1()->TopText(i));
        return frames;
    }

    static void Wheel(QWidget* widget, QPoint at, int delta) {
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }
};

}  // namespace kn::test
