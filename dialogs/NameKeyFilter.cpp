#include "dialogs/NameKeyFilter.h"

#include <QLineEdit>
#include <algorithm>

#include "platform/base/KeySets.h"

namespace kn {

QChar NameKeyPress(QChar key) {
    return NameKeyAccepted(key.unicode()) ? key : QChar(0);
}

QString FilterNameText(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        // Surrogate halves are neither "/" nor control characters: they pass.
        if (c.unicode() != kBackspaceKey && NameKeyAccepted(c.unicode()))
            kept.append(c);
    }
    return kept;
}

TNameKeyFilter::TNameKeyFilter(QLineEdit* edit) : QValidator(edit), edit_(edit) {
    last_ = edit->text();
    edit->setValidator(this);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { last_ = text; });
}

QValidator::State TNameKeyFilter::validate(QString& input, int& pos) const {
    if (trusted_) {
        last_ = input;
        return Acceptable;
    }
    // The edit replaced the middle of the old text: what lies between the common head and the
    // common tail is what was just typed, pasted or dropped.
    const qsizetype shorter = std::min(input.size(), last_.size());
    qsizetype head = 0;
    while (head < shorter && input[head] == last_[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           input[input.size() - 1 - tail] == last_[last_.size() - 1 - tail])
        ++tail;
    const QString inserted = input.mid(head, input.size() - head - tail);
    const QString kept = FilterNameText(inserted);
    if (kept.size() != inserted.size()) {
        const qsizetype insertedEnd = head + inserted.size();
        if (pos >= insertedEnd)
            pos -= static_cast<int>(inserted.size() - kept.size());
        else if (pos > head)
            pos = static_cast<int>(head + FilterNameText(inserted.left(pos - head)).size());
        input = input.left(head) + kept + input.right(tail);
    }
    last_ = input;
    return Acceptable;
}

void TNameKeyFilter::SetText(const QString& text) {
    trusted_ = true;
    edit_->setText(text);
    trusted_ = false;
    last_ = edit_->text();
}

}  // namespace kn
