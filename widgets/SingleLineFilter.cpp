/*
 * Strips carriage returns and line feeds from a line edit's text, moving the cursor back by the
 * breaks that stood before it.
 */
#include "widgets/SingleLineFilter.h"

#include <QLineEdit>
#include <algorithm>

namespace kn {
namespace {

bool LineBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

}  // namespace

TSingleLineFilter::TSingleLineFilter(QLineEdit* edit) : QValidator(edit) {
    edit->setValidator(this);
}

QValidator::State TSingleLineFilter::validate(QString& input, int& pos) const {
    // The clamp keeps an out-of-range cursor position from pointing outside the string.
    const auto cursor = input.begin() + std::clamp<qsizetype>(pos, 0, input.size());
    // Example: "ab\r\ncd" with the cursor at 6 has two breaks before it, so the cursor moves to 4
    // in "abcd".
    pos -= static_cast<int>(std::count_if(input.begin(), cursor, LineBreak));
    input.removeIf(LineBreak);
    return Acceptable;
}

}  // namespace kn
