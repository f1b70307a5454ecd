#pragma once

#include <QObject>
#include <functional>

namespace kn {

// The characters of `text` that `accepted` takes, in order; a character beyond the 16-bit range
// is judged, and kept or left out, whole. `left`, when given, receives the others.
QString KeptCharacters(const QString& text, const std::function<bool(char32_t)>& accepted,
                       QString* left = nullptr);

// Drops the typed characters that a box does not take: the text of key presses and the text
// an input method commits are both checked, character by character (whole characters, also
// beyond the 16-bit range), against `accepted`.
// Keys without text (arrows, Delete) and shortcuts (with Ctrl, Alt or Meta) pass; text that
// reaches the box by other ways (its own paste) is not filtered.
class TKeyFilter : public QObject {
public:
    TKeyFilter(QObject* box, std::function<bool(char32_t)> accepted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(char32_t)> accepted_;
    bool resending_ = false;
};

}  // namespace kn
