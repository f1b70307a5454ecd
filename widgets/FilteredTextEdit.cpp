/*
 * Runs pasted and dropped text through the same rule the key filter applies to typing, inserting
 * only the kept characters and reporting the rest through `refused`.
 */
#include "widgets/FilteredTextEdit.h"

#include <QMimeData>

#include "widgets/KeyFilter.h"

namespace kn {

TFilteredTextEdit::TFilteredTextEdit(QWidget* parent, std::function<bool(char32_t)> accepted)
    : QPlainTextEdit(parent), accepted_(std::move(accepted)) {
    new TKeyFilter(this, accepted_);
}

// Paste, the selection's middle-click paste and a drop all insert through here.
void TFilteredTextEdit::insertFromMimeData(const QMimeData* source) {
    // Data without text goes to the base class unfiltered.
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString left;
    const QString kept = KeptCharacters(source->text(), accepted_, &left);
    QMimeData filtered;
    filtered.setText(kept);
    QPlainTextEdit::insertFromMimeData(&filtered);
    // Told after the insertion, so the kept text is already in the box when the callback runs; it
    // is optional.
    if (!left.isEmpty() && refused)
        refused(left);
}

}  // namespace kn
