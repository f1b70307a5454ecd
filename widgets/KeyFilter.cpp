#include "widgets/KeyFilter.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace kn {

TKeyFilter::TKeyFilter(QObject* box, std::function<bool(char32_t)> accepted)
    : QObject(box), accepted_(std::move(accepted)) {
    box->installEventFilter(this);
}

QString TKeyFilter::Filtered(const QString& text) const {
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character beyond the 16-bit range is judged, and kept or dropped, whole.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (accepted_(QChar::surrogateToUcs4(c, text[i + 1])))
                kept += QStringView(text).mid(i, 2);
            ++i;
            continue;
        }
        if (accepted_(c.unicode()))
            kept += c;
    }
    return kept;
}

bool TKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (!input->commitString().isEmpty())
            input->setCommitString(Filtered(input->commitString()), input->replacementStart(),
                                   input->replacementLength());
        return false;
    }
    if (event->type() != QEvent::KeyPress || resending_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty() || text == QChar(0x7F) ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QString kept = Filtered(text);
    if (kept == text)
        return false;
    if (!kept.isEmpty()) {
        // Part of the text is taken: the box gets a key press that carries only that part.
        QKeyEvent part(QEvent::KeyPress, key->key(), key->modifiers(), kept, key->isAutoRepeat(),
                       static_cast<ushort>(kept.size()));
        resending_ = true;
        QCoreApplication::sendEvent(watched, &part);
        resending_ = false;
    }
    return true;
}

}  // namespace kn
