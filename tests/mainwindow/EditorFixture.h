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
#include "mainwindow/ImageStore.h"
#include "platform/base/Error.h"
#include "platform/base/ErrorGuard.h"
#include "tests/mainwindow/WindowParts.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/Recorders.h"

namespace kn::test {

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
    // The window's controls, found by their names.
    WindowParts parts() const { return WindowParts(*program->MainForm); }
    // The images the window shows, with their records, names and thumbnails.
    TImageStore& store() const { return *program->MainForm->Images; }
    // Appends an image named `name` whose pixels can no longer be decoded: a command that needs
    // them fails part way.
    void AppendUndecodableImage(const QString& name) const {
        QImage thumbnail(10, 10, QImage::Format_RGB32);
        thumbnail.fill(Qt::red);
        store().AppendEncoded(
            QByteArray("not a picture"),
            [](const QByteArray&) -> QImage { throw Error("the picture is damaged"); },
            QSize(10, 10), thumbnail, TImageParams(), name);
    }

    ErrorRecorder errors;
    ScopedErrorReporter errorScope{errors};
    std::unique_ptr<TEditorProgram> program;
};

}  // namespace kn::test
