#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace kn {

// A plain text box that takes only the characters a rule accepts, however they come: typed keys
// and input-method text (TKeyFilter), and text pasted or dropped into it, which loses the refused
// characters and keeps the rest. `refused` is told the characters a paste or a drop left out, so
// the window can say why they are missing; typing stays silent.
class TFilteredTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    TFilteredTextEdit(QWidget* parent, std::function<bool(char32_t)> accepted);

    std::function<void(const QString& refused)> refused;

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    std::function<bool(char32_t)> accepted_;
};

}  // namespace kn
