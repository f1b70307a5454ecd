/*
 * Filters typed characters for one box. The filter is parented to the box and installs itself on
 * it. eventFilter trims input-method commits and key-press text to the characters accepted_ takes,
 * with KeptCharacters walking whole code points. A key press that loses only some of its
 * characters is replaced by a resent press carrying the kept part, and resending_ lets that press
 * through this filter.
 */
#include "widgets/KeyFilter.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace kn {

TKeyFilter::TKeyFilter(QObject* box, std::function<bool(char32_t)> accepted)
    : QObject(box), accepted_(std::move(accepted)) {
    // With the box as its QObject parent, the filter is deleted together with the box.
    box->installEventFilter(this);
}

QString KeptCharacters(const QString& text, const std::function<bool(char32_t)>& accepted,
                       QString* left) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate followed by a low one is judged as one code point, while a lone
        // surrogate is judged by its own 16-bit value.
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        const QStringView character = QStringView(text).mid(i, pair ? 2 : 1);
        if (accepted(c))
            kept += character;
        else if (left)
            *left += character;
        if (pair)
            ++i;
    }
    return kept;
}

bool TKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        // The commit is rewritten in place and the event still passes on, so rejected characters
        // never reach the box; the replacement range is kept as it was.
        if (!input->commitString().isEmpty())
            input->setCommitString(KeptCharacters(input->commitString(), accepted_),
                                   input->replacementStart(), input->replacementLength());
        return false;
    }
    if (event->type() != QEvent::KeyPress || resending_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // The DEL character and presses with Ctrl, Alt or Meta pass unfiltered.
    if (text.isEmpty() || text == QChar(0x7F) ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QString kept = KeptCharacters(text, accepted_);
    if (kept == text)
        return false;
    if (!kept.isEmpty()) {
        // Part of the text is taken: the box gets a key press that carries only that part.
        QKeyEvent part(QEvent::KeyPress, key->key(), key->modifiers(), kept, key->isAutoRepeat(),
                       static_cast<ushort>(kept.size()));
        // resending_ makes the nested pass through this filter let the new press through, and
        // because sendEvent is synchronous the flag is cleared once the box has handled it.
        resending_ = true;
        QCoreApplication::sendEvent(watched, &part);
        resending_ = false;
    }
    // Returning true swallows the original press, also when nothing was kept.
    return true;
}

}  // namespace kn
