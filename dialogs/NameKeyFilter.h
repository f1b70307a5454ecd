#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace kn {

// A typed character passes when it is backspace (8) or one of NameKeySet; anything else, control
// characters included, becomes the null character, which the box drops.
QChar NameKeyPress(QChar key);

// The characters of `text` that NameKeySet holds, in order.
QString FilterNameText(const QString& text);

// The key filter of a file-name box: every typed, pasted or dropped text loses the characters
// that NameKeySet lacks, so nothing from the keyboard or the clipboard puts a "/", a "." or a
// control character into the box. Text that the program itself sets through SetText (a template,
// a listed file's name) stands as it is, and later edits filter only what they insert.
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
