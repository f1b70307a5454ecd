/*
 * Checks the message boxes: WrappableText inserts zero-width spaces (U+200B) into long paths and
 * names so a label can wrap them, and taking them out again gives back the text that went in.
 * MakeMessageBox builds a box that, once shown, stays within the screen's work area. It also
 * parents the box to the asking dialog and centres it there, even when no window is active. While
 * a TMessageBoxes lives, a reported error opens a box with the critical icon and ShowMessage opens
 * one with the information icon.
 */
#include "widgets/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/support/QStringPrinting.h"

namespace kn {
namespace {

// Strips the zero-width spaces that WrappableText inserts, so the result can be compared with the
// original text.
QString WithoutBreaks(QString text) {
    return text.remove(QChar(0x200B));
}

// The longest stretch of the text with no space and no break place.
int LongestUnbroken(const QString& text) {
    // run counts characters since the last space or zero-width space; for "ab cd" the runs go 1,
    // 2, 0, 1, 2, so longest ends at 2.
    int longest = 0, run = 0;
    for (QChar c : text) {
        run = (c.isSpace() || c == QChar(0x200B)) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(MessageBoxesTest, LongPathsAndNamesGetPlacesToBreakAndReadAsTheyWere) {
    const QString longName = QString(300, QLatin1Char('n'));
    const QString deepPath = QStringLiteral("/home/user") +
                             QStringLiteral("/Holiday photos from the Eifel").repeated(20) +
                             QStringLiteral("/x.jpg");
    // Each emoji is two UTF-16 units, a high and a low surrogate, so this row checks that no break
    // place lands between the halves.
    const QString emoji = QString::fromUtf8("😀").repeated(40);
    const QString rows[] = {
        QStringLiteral("Choose a folder first."),
        QStringLiteral("\"") + longName + QStringLiteral(".bmp\" is too long for a file name."),
        QStringLiteral("Cannot replace \"") + deepPath + QStringLiteral("\": Permission denied"),
        emoji,
    };
    for (const QString& text : rows) {
        SCOPED_TRACE(text.left(40).toStdString());
        const QString wrappable = WrappableText(text);
        EXPECT_EQ(WithoutBreaks(wrappable), text);
        // No stretch of more than 32 characters may be left without a place to break.
        EXPECT_LE(LongestUnbroken(wrappable), 32);
        // A high surrogate followed by anything but a low one means a break was put inside a
        // character.
        for (qsizetype i = 0; i + 1 < wrappable.size(); ++i)
            ASSERT_FALSE(wrappable.at(i).isHighSurrogate() && !wrappable.at(i + 1).isLowSurrogate())
                << "a character split at " << i;
    }
    // A sentence of short words already breaks at its spaces and comes back unchanged.
    EXPECT_EQ(WrappableText(QStringLiteral("Choose a folder first.")),
              QStringLiteral("Choose a folder first."));
}

// Shown on the screen, a box with a long path wraps it over several lines and stays within
// the screen's work area.
TEST(MessageBoxesTest, ABoxIsNeverWiderThanTheScreen) {
    // Underscores take the place of spaces, so the whole path and the 300 n's form one unbroken
    // word.
    const QString deepPath = QStringLiteral("/home/user") +
                             QStringLiteral("/Holiday_photos_from_the_Eifel").repeated(20) +
                             QStringLiteral("/") + QString(300, QLatin1Char('n')) +
                             QStringLiteral(".jpg");
    // wraps says whether the label must grow past two lines of its font.
    const struct {
        QString text;
        bool wraps;
    } rows[] = {
        {QStringLiteral("Choose a folder first."), false},
        {QStringLiteral("Cannot replace \"") + deepPath + QStringLiteral("\": Permission denied"),
         true},
        {QStringLiteral("\"") + deepPath + QStringLiteral("\" already exists. Replace it?"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.left(40).toStdString());
        auto box =
            MakeMessageBox(QMessageBox::Information, row.text, QMessageBox::Ok, QMessageBox::Ok);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        // availableGeometry is the work area, the screen without its panels.
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->frameGeometry().width(), screen.width());
        // qt_msgbox_label is the object name QMessageBox gives its text label.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(WithoutBreaks(label->text()), row.text);
        EXPECT_LE(label->geometry().right(), box->width());
        const int line = label->fontMetrics().height();
        // More than two line heights counts as wrapped; the short sentence fits on one line.
        EXPECT_EQ(label->height() > 2 * line, row.wraps) << label->height();
        box->hide();
    }
}

// An error shows the error icon; the program's plain messages the information icon.
TEST(MessageBoxesTest, ErrorsShowTheErrorIcon) {
    TMessageBoxes boxes;
    const struct {
        const char* what;
        std::function<void()> show;
        QMessageBox::Icon icon;
    } rows[] = {
        {"an error",
         [] { ErrorReporter().ReportError("Cannot create folder \"x\": Permission denied"); },
         QMessageBox::Critical},
        {"a message", [] { ShowMessage("Choose a notebook file first."); },
         QMessageBox::Information},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        // The box is modal and runs its own event loop inside row.show(), so a timer ticking every
        // 5 ms finds it, records its icon and clicks Ok, which lets row.show() return.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Ticks before the box is up find no visible box and wait for the next one.
            if (!box || !box->isVisible())
                return;
            poll.stop();
            shown = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(5);
        row.show();
        EXPECT_EQ(shown, row.icon);
    }
}

// A box stands over the dialog that asks, also where the window system left no window active
// (a frameless dialog that never took the focus), and not where the platform would put a new
// window.
TEST(MessageBoxesTest, ABoxStandsOverTheDialogThatAsks) {
    QWidget main;
    main.setGeometry(300, 200, 480, 360);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QDialog dialog(&main, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setGeometry(40, 50, 320, 240);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The same box is made twice: once with the dialog active and once with no window active, and
    // both times it must belong to the dialog.
    for (QWidget* active : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(nullptr)}) {
        SCOPED_TRACE(active ? "the dialog active" : "no window active");
        QApplication::setActiveWindow(active);
        auto box = MakeMessageBox(QMessageBox::Question,
                                  QStringLiteral("\"a.bmp\" already exists. Replace it?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        EXPECT_EQ(box->parentWidget(), &dialog);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        // A Manhattan distance of at most 2 px between the centres allows for rounding when the
        // box is centred.
        EXPECT_LE(
            (box->frameGeometry().center() - dialog.frameGeometry().center()).manhattanLength(), 2);
        box->hide();
    }
}

}  // namespace
}  // namespace kn
