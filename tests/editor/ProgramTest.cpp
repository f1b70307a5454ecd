#include <gtest/gtest.h>

#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codec/DecodeHelpers.h"
#include "tests/codec/HostileImages.h"
#include "tests/notebook/NotebookBytes.h"
#include "tests/support/TempDir.h"

namespace {

// The editor as the desktop runs it: SIGTERM closes its main window and the program ends
// normally, even while it waits for its start timer.
TEST(ProgramTest, SigtermClosesTheEditorNormally) {
    for (const QStringList& arguments : {QStringList(), QStringList({"/nowhere/missing.kvb"})}) {
        QProcess editor;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        editor.setProcessEnvironment(environment);
        editor.start(QStringLiteral(KN_EDITOR_PROGRAM), arguments);
        ASSERT_TRUE(editor.waitForStarted(5000));
        QTest::qWait(1500);  // the window is up long before this
        ASSERT_EQ(editor.state(), QProcess::Running) << editor.readAllStandardError().toStdString();
        editor.terminate();
        ASSERT_TRUE(editor.waitForFinished(10000));
        EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(editor.exitCode(), 0);
    }
}

// The decode helpers the process `parent` started, and whether one of them is running (decoding)
// rather than waiting for an order.
std::vector<pid_t> HelpersOf(pid_t parent, bool& running) {
    std::vector<pid_t> helpers;
    running = false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state;
        pid_t ppid = 0;
        if (stat >> pid >> name >> state >> ppid && ppid == parent &&
            name == "(" + std::string(kn::kDecodeHelperName).substr(0, 15) + ")") {
            helpers.push_back(std::stoi(pid));
            running = running || state == "R";
        }
    }
    return helpers;
}

// SIGTERM ends the editor at once while a decode that takes seconds is under way: the decode's
// helper is killed, and what the open then says goes to standard error, not into a box nobody
// is there to close.
TEST(ProgramTest, SigtermEndsTheEditorWhileItDecodes) {
    kn::test::ScopedUserHome home;
    kn::test::TempDir dir;
    const std::string notebook = dir.File("slow.kvb");
    kn::test::WriteFileBytes(
        notebook, kn::test::NotebookOf({kn::test::ProgressiveAtScanLimit(8000, 220000)}));
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    editor.setProcessEnvironment(environment);
    editor.start(QStringLiteral(KN_EDITOR_PROGRAM), {QString::fromStdString(notebook)});
    ASSERT_TRUE(editor.waitForStarted(5000));
    // The notebook is opened about a second after the window shows; its picture then decodes
    // for seconds.
    std::vector<pid_t> helpers;
    bool decoding = false;
    for (int wait = 0; wait < 750 && !decoding && editor.state() == QProcess::Running; ++wait) {
        QTest::qWait(20);
        helpers = HelpersOf(static_cast<pid_t>(editor.processId()), decoding);
    }
    ASSERT_TRUE(decoding) << "no decode under way: " << editor.readAllStandardError().toStdString();
    QElapsedTimer ending;
    ending.start();
    editor.terminate();
    ASSERT_TRUE(editor.waitForFinished(10000));
    std::printf("the editor ended %.2f s after SIGTERM\n", ending.elapsed() / 1000.0);
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
    const std::string errors = editor.readAllStandardError().toStdString();
    EXPECT_NE(errors.find("\"slow.kvb\""), std::string::npos) << errors;
    for (const pid_t helper : helpers)
        EXPECT_EQ(kill(helper, 0), -1) << "helper " << helper << " outlived the editor";
}

}  // namespace
