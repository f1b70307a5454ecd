#include "dialogs/DirectoryDialogForm.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <cerrno>
#include <memory>

#include "platform/base/ErrorGuard.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::Q;

class DirectoryDialogFormTest : public ::testing::Test {
protected:
    DirectoryDialogFormTest() : errorScope(errors) {
        form = std::make_unique<TDirectoryDialogForm>();
    }
    test::FolderPickerPage page() const { return test::FolderPickerPage(*form); }

    // Shows the picker at `path` as the caller does (not modal, so the test can press on).
    void ShowAt(const QString& path) {
        form->SetDirectoryPath(path);
        form->setResult(0);
        form->show();
    }

    // A mouse click on the tree's row of `folder`.
    void ClickFolder(const std::string& folder) {
        TShellFolderTree* tree = page().DirectTree();
        ASSERT_TRUE(tree->BrowseTo(Q(folder)));
        QTreeWidgetItem* item = tree->currentItem();
        tree->setCurrentItem(nullptr);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
        ASSERT_EQ(tree->currentItem(), item);
    }

    test::ScopedUserHome home;
    test::TempDir dir;
    // What the picker cannot do is reported as an error, with the error icon.
    test::ErrorRecorder errors;
    ScopedErrorReporter errorScope;
    std::unique_ptr<TDirectoryDialogForm> form;
};

TEST_F(DirectoryDialogFormTest, ClickAFolderCreateTwoInsideEachOtherAndConfirm) {
    QDir().mkdir(Q(dir.File("F")));
    ShowAt(QString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(page().Edit1()->text(), QStringLiteral("My New Folder"));
    ClickFolder(dir.File("F"));
    EXPECT_EQ(form->DirectoryPath(), Q(dir.File("F")));

    page().Edit1()->setText(QStringLiteral("A"));
    QTest::mouseClick(page().bt_CreateFolder(), Qt::LeftButton);
    page().Edit1()->setText(QStringLiteral("B"));
    QTest::mouseClick(page().bt_CreateFolder(), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(Q(dir.File("F/A/B"))).isDir());
    EXPECT_EQ(page().DirectTree()->SelectedPath(), Q(dir.File("F/A/B")));
    QTest::mouseClick(page().bt_Ok(), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(form->DirectoryPath(), Q(dir.File("F/A/B")));
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(DirectoryDialogFormTest, CancelAndTheExitButtonGiveTwo) {
    QDir().mkdir(Q(dir.File("F")));
    for (TSpeedButton* button : {page().bt_Cancel(), page().bt_Exit()}) {
        ShowAt(Q(dir.Path()));
        ClickFolder(dir.File("F"));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(form->isVisible()) << button->objectName().toStdString();
        EXPECT_EQ(form->result(), 2) << button->objectName().toStdString();
    }
}

// The caller's folder is selected at once; one reached with the keyboard is chosen as a clicked
// one is; no folder leaves nothing selected from an earlier use.
TEST_F(DirectoryDialogFormTest, StartsAtTheCallersFolderAndFollowsTheKeyboard) {
    for (const char* name : {"a1", "b2"})
        QDir().mkdir(Q(dir.File(name)));
    const QString given = Q(dir.File("a1"));
    ShowAt(given);
    EXPECT_EQ(page().DirectTree()->SelectedPath(), given);
    QTest::mouseClick(page().bt_Ok(), Qt::LeftButton);
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(form->DirectoryPath(), given) << "unchanged";

    ShowAt(given);
    page().DirectTree()->setFocus();
    QTest::keyClick(page().DirectTree(), Qt::Key_Down);
    EXPECT_EQ(page().DirectTree()->SelectedPath(), Q(dir.File("b2")));
    QTest::mouseClick(page().bt_Ok(), Qt::LeftButton);
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(form->DirectoryPath(), Q(dir.File("b2")));

    ShowAt(QString());
    EXPECT_EQ(page().DirectTree()->currentItem(), nullptr);
    EXPECT_EQ(form->DirectoryPath(), QString());
}

// A remembered folder that was moved away or removed gives way to the nearest folder above it
// that is still there: it is selected, a new folder is made inside it, and Ok returns it.
TEST_F(DirectoryDialogFormTest, AFolderThatWentStartsAtTheNearestOneAboveIt) {
    ASSERT_TRUE(QDir().mkpath(Q(dir.File("Trips/2024"))));
    const struct {
        const char* remembered;
        const char* start;
    } rows[] = {
        {"Trips/2024/Summer", "Trips/2024"},
        {"Trips/2023/Summer/Days", "Trips"},
        {"Trips/notes.txt", "Trips"},
        {"Trips/2024", "Trips/2024"},
    };
    test::WriteFileBytes(dir.File("Trips/notes.txt"), "a file, not a folder");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.remembered);
        ShowAt(Q(dir.File(row.remembered)));
        EXPECT_EQ(form->DirectoryPath(), Q(dir.File(row.start)));
        EXPECT_EQ(page().DirectTree()->SelectedPath(), Q(dir.File(row.start)));
        QTest::mouseClick(page().bt_CreateFolder(), Qt::LeftButton);
        EXPECT_TRUE(QFileInfo(Q(dir.File(row.start) + "/My New Folder")).isDir());
        EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
        QTest::mouseClick(page().bt_Ok(), Qt::LeftButton);
        EXPECT_EQ(form->result(), 1);
        EXPECT_EQ(form->DirectoryPath(), Q(dir.File(row.start) + "/My New Folder"));
        QDir(Q(dir.File(row.start) + "/My New Folder")).removeRecursively();
    }
}

// With no folder chosen, Ok and Create Folder say so: nothing is confirmed, nothing is made at
// the root of the file system.
TEST_F(DirectoryDialogFormTest, NoFolderChosenIsRefused) {
    ShowAt(QString());
    page().Edit1()->setText(QStringLiteral("kelvo-picker-test-folder"));
    QTest::mouseClick(page().bt_CreateFolder(), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/kelvo-picker-test-folder")));
    QTest::mouseClick(page().bt_Ok(), Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(errors.errors,
              (std::vector<std::string>{"Choose a folder first.", "Choose a folder first."}));

    // A node without a folder of its own (the volumes) chooses none either.
    QTreeWidgetItem* volumes = page().DirectTree()->topLevelItem(2);
    QTest::mouseClick(page().DirectTree()->viewport(), Qt::LeftButton, {},
                      page().DirectTree()->visualItemRect(volumes).center());
    EXPECT_TRUE(form->DirectoryPath().isEmpty());
    QTest::mouseClick(page().bt_Ok(), Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(errors.errors.size(), 3u);
}

// Create Folder makes one folder inside the chosen one, or says why it cannot and leaves the
// tree and the chosen folder as they were: a path never reaches outside the chosen folder.
TEST_F(DirectoryDialogFormTest, CreateFolderMakesOneFolderInsideOrSaysWhyNot) {
    const std::string parent = dir.File("a/b/F");
    ASSERT_TRUE(QDir().mkpath(Q(parent)));
    QDir().mkdir(Q(parent + "/Old"));
    test::WriteFileBytes(parent + "/file", "x");
    const std::string refused = "a folder name cannot be empty, \".\" or \"..\", nor hold \"/\"";
    const auto denied = [](const char*, mode_t) {
        errno = EACCES;
        return -1;
    };
    const struct {
        const char* name;
        bool deny;
        std::string message;  // empty: made, or taken as it stands
    } rows[] = {
        {"Holiday", false, ""},
        {"Old", false, ""},
        {"Mr. Smith's 50% off", false, ""},
        {"../../escape", false, "Cannot create folder \"../../escape\": " + refused},
        {"sub/inside", false, "Cannot create folder \"sub/inside\": " + refused},
        {"..", false, "Cannot create folder \"..\": " + refused},
        {".", false, "Cannot create folder \".\": " + refused},
        {"", false, "Cannot create folder \"\": " + refused},
        {"file", false, "Cannot create folder \"file\": File exists"},
        {"new", true, "Cannot create folder \"new\": Permission denied"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        errors.errors.clear();
        form->MakeDirectory = row.deny ? TMakeDirectory(denied) : TMakeDirectory(::mkdir);
        ShowAt(Q(parent));
        page().Edit1()->setText(QString::fromUtf8(row.name));
        QTest::mouseClick(page().bt_CreateFolder(), Qt::LeftButton);
        if (row.message.empty()) {
            EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
            const QString made = Q(parent + "/" + row.name);
            EXPECT_TRUE(QFileInfo(made).isDir());
            EXPECT_EQ(form->DirectoryPath(), made);
            EXPECT_EQ(page().DirectTree()->SelectedPath(), made);
        } else {
            EXPECT_EQ(errors.errors, std::vector<std::string>{row.message});
            EXPECT_EQ(form->DirectoryPath(), Q(parent)) << "the chosen folder stays";
            EXPECT_EQ(page().DirectTree()->SelectedPath(), Q(parent));
        }
        form->hide();
    }
    // Nothing was made outside the chosen folder.
    EXPECT_EQ(test::FolderEntries(dir.File("a")), std::vector<std::string>{"b"});
    EXPECT_EQ(test::FolderEntries(dir.File("a/b")), std::vector<std::string>{"F"});
    EXPECT_EQ(test::FolderEntries(parent),
              (std::vector<std::string>{"Holiday", "Mr. Smith's 50% off", "Old", "file"}));
}

// A folder removed while the picker is open is not confirmed: Ok says so and the picker stays
// open.
TEST_F(DirectoryDialogFormTest, OkWithAFolderThatNoLongerExistsSaysSoAndStaysOpen) {
    const std::string removed = dir.File("removed");
    QDir().mkdir(Q(removed));
    ShowAt(Q(removed));
    QDir().rmdir(Q(removed));
    QTest::mouseClick(page().bt_Ok(), Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(errors.errors,
              std::vector<std::string>{"The folder \"" + removed + "\" no longer exists."});
}

TEST_F(DirectoryDialogFormTest, LooksAsDesignedAndIsDraggedByItsCaption) {
    EXPECT_EQ(form->ClientSize(), QSize(389, 470));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Select or Create Directory"));
    EXPECT_EQ(page().ToolsPanel()->Caption(), QStringLiteral("Select Folder..."));
    EXPECT_EQ(page().ToolsPanel()->geometry(), QRect(0, 0, 389, 28));
    EXPECT_EQ(page().bt_Exit()->geometry(), QRect(359, 0, 30, 28));
    EXPECT_EQ(page().bt_Exit()->Hint(), QStringLiteral("Quit"));
    EXPECT_EQ(page().Label1()->text(),
              QStringLiteral(
                  "To create a new folder, enter the new folder name and click Create Folder."));
    EXPECT_EQ(page().Edit1()->geometry(), QRect(51, 30, 193, 21));
    EXPECT_EQ(page().bt_CreateFolder()->text(), QStringLiteral("Create Folder"));
    EXPECT_EQ(page().bt_CreateFolder()->geometry(), QRect(249, 28, 110, 25));
    EXPECT_EQ(page().DirectTree()->geometry(), QRect(10, 60, 370, 329));
    EXPECT_EQ(page().bt_Cancel()->geometry(), QRect(90, 401, 97, 33));
    EXPECT_EQ(page().bt_Ok()->geometry(), QRect(202, 401, 97, 33));
    EXPECT_EQ(page().bt_Ok()->text(), QStringLiteral("Ok"));

    ShowAt(QString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QPoint start = form->pos();
    QTest::mousePress(page().ToolsPanel(), Qt::LeftButton, {}, QPoint(100, 12));
    EXPECT_EQ(page().Drag()->DragActive, 1);
    QTest::mouseMove(page().ToolsPanel(), QPoint(90, 30));
    EXPECT_EQ(form->pos(), start + QPoint(-10, 18));
    QTest::mouseRelease(page().ToolsPanel(), Qt::LeftButton, {}, QPoint(90, 30));
    EXPECT_EQ(page().Drag()->DragActive, 0);
}

}  // namespace
}  // namespace kn
