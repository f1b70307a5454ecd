#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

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

}  // namespace
