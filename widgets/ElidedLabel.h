#pragma once

#include <QLabel>

namespace kn {

// A one-line label whose text, when longer than the label is wide, is drawn cut at its end with
// "…"; text() stays the whole text, and the tooltip then shows it whole.
class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    // What the label draws, and what its tooltip shows (empty while the text fits).
    QString ShownText() const;
    QString ToolTipText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace kn
