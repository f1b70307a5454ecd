#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kn::test {

// Answers a modal dialog once it is up: polls until the dialog is the active modal window, which
// it becomes only after its show handling (which processes pending events itself) is over, and
// then runs `answer` once. The poll ends with the object.
class DialogAnswer {
public:
    DialogAnswer(QWidget& dialog, std::function<void()> answer) {
        QObject::connect(&timer_, &QTimer::timeout, [this, &dialog, answer = std::move(answer)] {
            if (!dialog.isVisible() || QApplication::activeModalWidget() != &dialog)
                return;
            timer_.stop();
            answer();
        });
        timer_.start(5);
    }

private:
    QTimer timer_;
};

// The same for the rest of the dialog's life: the answer waits for the dialog's next showing.
inline void WhenShown(QWidget& dialog, std::function<void()> answer) {
    auto* holder = new QObject(&dialog);
    auto* pending = new DialogAnswer(dialog, [holder, answer = std::move(answer)] {
        holder->deleteLater();
        answer();
    });
    QObject::connect(holder, &QObject::destroyed, [pending] { delete pending; });
}

}  // namespace kn::test
