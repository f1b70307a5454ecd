#include "widgets/ElideText.h"

#include <gtest/gtest.h>

#include <QFont>

namespace kn {
namespace {

const QChar kEllipsis(0x2026);

QFontMetrics CaptionMetrics() {
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(14);
    return QFontMetrics(font);
}

TEST(ElideTextTest, NamesWiderThanTheCellAreCutAtTheirEnd) {
    const QFontMetrics metrics = CaptionMetrics();
    const int width = 120;
    struct Case {
        QString text;
        bool cut;
    } const cases[] = {
        {"", false},
        {"IMG_0001.jpg", false},
        {"exif-sony-alpha-6000.jpg and some more words after it", true},
        {QString(5000, QChar('W')), true},
        {QString(1000000, QChar('i')), true},  // far past any width: cut down before measuring
        {QString(300, QChar(0x200B)), true},   // characters without width still end in "..."
    };
    for (const Case& c : cases) {
        const QString shown = ElideAtEnd(c.text, metrics, width);
        SCOPED_TRACE(c.text.left(40).toStdString());
        EXPECT_LE(metrics.horizontalAdvance(shown), width);
        if (!c.cut) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.back(), kEllipsis);
        // What shows is the start of the name.
        EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_LE(shown.size(), 2 * width + 1);
    }
    EXPECT_EQ(ElideAtEnd("anything", metrics, 0), QString());
}

TEST(ElideTextTest, ACutNeverSplitsACharacterOutsideTheBasicPlane) {
    const QFontMetrics metrics = CaptionMetrics();
    // 239 characters without width, then characters of two UTF-16 units each: the pre-cut falls
    // between the two halves of the first of them.
    const QString text = QString(239, QChar(0x200B)) + QString::fromUtf8("\U0001F600").repeated(20);
    const QString shown = ElideAtEnd(text, metrics, 120);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i).isHighSurrogate()) {
            ASSERT_LT(i + 1, shown.size());
            EXPECT_TRUE(shown.at(i + 1).isLowSurrogate());
        }
        EXPECT_FALSE(shown.at(i).isLowSurrogate() &&
                     (i == 0 || !shown.at(i - 1).isHighSurrogate()));
    }
    EXPECT_EQ(shown.back(), kEllipsis);
}

}  // namespace
}  // namespace kn
