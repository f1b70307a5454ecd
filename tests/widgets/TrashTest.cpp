/*
 * Tests MoveFileToTrash. One Recorder serves as both the error reporter and the trash
 * confirmation, and the scoped guards install it for the length of each test. ScopedUserHome
 * supplies a fresh home folder, so the trash can be looked for at a known place under it.
 */
#include "widgets/Trash.h"

#include <gtest/gtest.h>

#include <QDir>
#include <string>
#include <vector>

#include "platform/base/ErrorGuard.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

// Counts each confirmation question and answers with whatever answer holds at that moment, so a
// test can refuse once and then agree.
struct Recorder : IErrorReporter, ITrashConfirmation {
    std::vector<std::string> errors;
    int asked = 0;
    bool answer = true;
    void ReportError(const std::string& message) override { errors.push_back(message); }
    bool ConfirmTrash(const QString&) override {
        ++asked;
        return answer;
    }
};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

TEST(TrashTest, MovesAFileIntoTheDataHomeTrashOnlyWhenConfirmed) {
    test::ScopedUserHome home;
    test::TempDir dir;
    Recorder recorder;
    ScopedErrorReporter errors(recorder);
    ScopedTrashConfirmation confirmation(recorder);
    test::WriteFileBytes(dir.File("a.jpg"), "picture");

    // A refused confirmation leaves the file where it was and reports failure.
    recorder.answer = false;
    EXPECT_FALSE(MoveFileToTrash(Q(dir.File("a.jpg"))));
    EXPECT_TRUE(test::PathExists(dir.File("a.jpg")));

    // The data home does not exist yet: it is made, and the trash goes there rather than beside
    // the file or into the current folder.
    recorder.answer = true;
    ASSERT_FALSE(test::PathExists(home.Home() + "/.local/share"));
    // The move creates the data home's trash and puts the file under Trash/files with its content
    // intact.
    EXPECT_TRUE(MoveFileToTrash(Q(dir.File("a.jpg"))));
    EXPECT_FALSE(test::PathExists(dir.File("a.jpg")));
    EXPECT_EQ(test::ReadFileBytes(home.Home() + "/.local/share/Trash/files/a.jpg"), "picture");
    EXPECT_TRUE(recorder.errors.empty());
    // Two calls, two questions: the refused call asked as well.
    EXPECT_EQ(recorder.asked, 2);
}

TEST(TrashTest, FoldersAndMissingFilesAreRefusedWithAnErrorNamingThem) {
    test::ScopedUserHome home;
    test::TempDir dir;
    Recorder recorder;
    ScopedErrorReporter errors(recorder);
    ScopedTrashConfirmation confirmation(recorder);
    QDir().mkdir(Q(dir.File("x.jpg")));

    // A folder and a missing path are each refused with exactly one error that contains the path,
    // before any question is asked.
    for (const std::string& path : {dir.File("x.jpg"), dir.File("missing.jpg")}) {
        recorder.errors.clear();
        EXPECT_FALSE(MoveFileToTrash(Q(path)));
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_NE(recorder.errors[0].find(path), std::string::npos) << recorder.errors[0];
    }
    EXPECT_EQ(recorder.asked, 0) << "nothing to ask about";
    EXPECT_TRUE(QFileInfo(Q(dir.File("x.jpg"))).isDir());
}

}  // namespace
}  // namespace kn
