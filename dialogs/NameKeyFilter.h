#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace kn {

// A typed character passes when it is backspace (8) or a character a file name may hold (every
// one but "/" and the control characters); anything else becomes the null character, which the
// box drops.
QChar NameKeyPress(QChar key);

// `text` without its "/" and control characters. Both halves of a character beyond the
// 16-bit range pass, so such characters are kept whole.
QString FilterNameText(const QString& text);

// The key filter of a file-name box: every typed, pasted or dropped text loses its "/" and
// control characters, so nothing from the keyboard or the clipboard puts a folder or a line
// break into the box; every letter and sign of any script stays. Text that the program itself
// sets through SetText (a template, a listed file's name) stands as it is, and later edits
// filter only what they insert.
class TNameKeyFilter : public QValidator {
    Q_OBJECT
public:
    // Becomes the edit box's validator and child.
    explicit TNameKeyFilter(QLineEdit* edit);

    State validate(QString& input, int& pos) const override;

    // Sets the box's text without filtering it.
    void SetText(const QString& text);

private:
    QLineEdit* edit_;
    mutable QString last_;  // the box's text before the edit being validated
    bool trusted_ = false;
};

}  // namespace kn
