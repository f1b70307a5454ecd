#pragma once

#include <QValidator>

class QLineEdit;

namespace kn {

// Keeps line breaks out of a one-line box whose text is written as one line of a text file (an
// image's name, the notebook's annotation): a paste or a drop of several lines gives the lines
// run together. Every other character stays.
class TSingleLineFilter : public QValidator {
public:
    // Becomes the box's validator and child.
    explicit TSingleLineFilter(QLineEdit* edit);

    State validate(QString& input, int& pos) const override;
};

}  // namespace kn
