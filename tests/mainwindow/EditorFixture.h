#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorProgram.h"
#include "platform/base/ErrorGuard.h"
#include "tests/support/Recorders.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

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

// An editor started with a command line, its main window shown and active, errors recorded.
class EditorFixture : public ::testing::Test {
protected:
    void Start(std::vector<std::string> arguments = {},
               std::function<void(TMainForm&)> beforeShow = nullptr) {
        program = std::make_unique<TEditorProgram>(std::move(arguments));
        if (beforeShow)
            beforeShow(*program->MainForm);
        form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
        QApplication::setActiveWindow(&form());
    }
    TMainForm& form() { return *program->MainForm; }

    ErrorRecorder errors;
    ScopedErrorReporter errorScope{errors};
    std::unique_ptr<TEditorProgram> program;
};

}  // namespace kn::test
