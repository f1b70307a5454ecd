#include "widgets/ElideText.h"

#include <QHelpEvent>
#include <QToolTip>

namespace kn {

namespace {

// No character that shows is narrower than half a pixel, so more characters than twice the
// width can never fit.
qsizetype MostCharactersThatFit(int width) {
    return qsizetype(width) * 2;
}

}  // namespace

QString ElideAtEnd(const QString& text, const QFontMetrics& metrics, int width) {
    if (width <= 0)
        return QString();
    const qsizetype most = MostCharactersThatFit(width);
    if (text.size() <= most)
        return metrics.elidedText(text, Qt::ElideRight, width);
    qsizetype cut = most;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    // The ellipsis stays even when what is left happens to fit (characters without width).
    return metrics.elidedText(text.left(cut) + QChar(0x2026), Qt::ElideRight, width);
}

bool AnswerToolTip(QEvent* event, const QString& tip, QWidget* widget) {
    if (event->type() != QEvent::ToolTip)
        return false;
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, widget);
    return true;
}

}  // namespace kn
