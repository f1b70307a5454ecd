#pragma once

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/ErrorGuard.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/Recorders.h"
#include "widgets/Trash.h"

namespace kn::test {

// The user's answer to the trash question, and the paths it was asked about.
struct TrashAnswer : ITrashConfirmation {
    bool answer = true;
    QStringList asked;
    bool ConfirmTrash(const QString& path) override {
        asked.append(path);
        return answer;
    }
};

inline QStringList Rows(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows.append(list->item(i)->text());
    return rows;
}

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Types text into a widget character by character, as a keyboard with any layout would (QTest's
// key clicks know only ASCII).
inline void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// A small picture file in the format of its extension, written by Qt.
inline void WriteImage(const std::string& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 20));
    image.save(Q(path));
}

}  // namespace kn::test
