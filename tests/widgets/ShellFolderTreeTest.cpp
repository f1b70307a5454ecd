/*
 * Checks the folder tree: its three top-level nodes and the folder each one selects. BrowseTo
 * resolves a path, fills the folders on the way lazily, skips hidden ones and emits Change once
 * per move of the selection. Refresh re-reads folders made or removed on disk.
 */
#include "widgets/ShellFolderTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/TempDir.h"

namespace kn {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QStringList ChildNames(const QTreeWidgetItem* item) {
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names.append(item->child(i)->text(0));
    return names;
}

TEST(ShellFolderTreeTest, RootedAtHomeTheFileSystemAndTheVolumes) {
    // Gives the test a home folder whose path is reported by home.Home().
    test::ScopedUserHome home;
    TShellFolderTree tree;
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("Home"));
    EXPECT_EQ(tree.topLevelItem(1)->text(0), QStringLiteral("File System"));
    EXPECT_EQ(tree.topLevelItem(2)->text(0), QStringLiteral("Volumes"));
    EXPECT_TRUE(tree.SelectedPath().isEmpty());

    tree.setCurrentItem(tree.topLevelItem(0));
    EXPECT_EQ(tree.SelectedPath(), Q(home.Home()));
    tree.setCurrentItem(tree.topLevelItem(1));
    EXPECT_EQ(tree.SelectedPath(), QStringLiteral("/"));
    tree.setCurrentItem(tree.topLevelItem(2));
    EXPECT_TRUE(tree.SelectedPath().isEmpty()) << "the volumes node has no folder";
}

TEST(ShellFolderTreeTest, BrowsesToFoldersAndListsThemLazilyWithoutHiddenOnes) {
    test::ScopedUserHome home;
    test::TempDir dir;
    // A hidden folder, a nested one and names differing in case test the filtering and the order.
    for (const char* folder : {"b", "A", "c/deep", ".hidden", "a2"})
        QDir().mkpath(Q(dir.File(folder)));
    test::WriteFileBytes(dir.File("file.txt"), "x");
    TShellFolderTree tree;
    QSignalSpy changes(&tree, &TShellFolderTree::Change);

    // The dot and dot-dot parts and the trailing slash resolve to the same folder as "c/deep".
    ASSERT_TRUE(tree.BrowseTo(Q(dir.Path() + "/c/./deep/../deep/")));
    EXPECT_EQ(tree.SelectedPath(), Q(dir.File("c/deep")));
    EXPECT_EQ(changes.count(), 1);
    // Up from deep: its parent c, then the temporary folder itself.
    const QTreeWidgetItem* folder = tree.currentItem()->parent()->parent();
    // Sorted without regard to case; .hidden and file.txt are left out.
    EXPECT_EQ(ChildNames(folder), (QStringList{"A", "a2", "b", "c"}));
    EXPECT_EQ(folder->child(3)->childCount(), 1);
    EXPECT_EQ(folder->child(0)->childCount(), 0) << "no expander for a folder without subfolders";

    // Hidden, missing and plain files are not in the tree: the selection stays.
    for (const char* target : {".hidden", "missing", "file.txt"})
        EXPECT_FALSE(tree.BrowseTo(Q(dir.File(target)))) << target;
    EXPECT_EQ(tree.SelectedPath(), Q(dir.File("c/deep")));
    // A failed browse emits no Change.
    EXPECT_EQ(changes.count(), 1);

    // A folder under the home folder is reached through the home node.
    QDir().mkpath(Q(home.Home() + "/Pictures"));
    ASSERT_TRUE(tree.BrowseTo(Q(home.Home() + "/Pictures")));
    // A folder under home hangs under the Home node, not under File System.
    EXPECT_EQ(tree.currentItem()->parent(), tree.topLevelItem(0));
    EXPECT_EQ(changes.count(), 2);
}

TEST(ShellFolderTreeTest, RefreshPicksUpFoldersMadeAndRemovedOnDisk) {
    test::TempDir dir;
    QDir().mkpath(Q(dir.File("keep/inner")));
    QDir().mkpath(Q(dir.File("going")));
    TShellFolderTree tree;
    ASSERT_TRUE(tree.BrowseTo(Q(dir.File("going"))));
    QTreeWidgetItem* folder = tree.currentItem()->parent();
    // The spy starts after the browse, so only what Refresh does is counted.
    QSignalSpy changes(&tree, &TShellFolderTree::Change);

    QDir().mkpath(Q(dir.File("new")));
    QDir().mkpath(Q(dir.File("keep/inner2")));
    QDir(Q(dir.File("going"))).removeRecursively();
    tree.Refresh();
    EXPECT_EQ(ChildNames(folder), (QStringList{"keep", "new"}));
    EXPECT_EQ(changes.count(), 1) << "the selected folder went, so the selection moved";
    EXPECT_NE(tree.SelectedPath(), Q(dir.File("going")));

    // A folder made after its parent was filled is found by browsing without a refresh.
    QDir().mkpath(Q(dir.File("later")));
    // "later" is newer than the listing of its parent, so BrowseTo must read the folder again to
    // find it.
    EXPECT_TRUE(tree.BrowseTo(Q(dir.File("later"))));
    EXPECT_TRUE(tree.BrowseTo(Q(dir.File("keep/inner2"))));
}

}  // namespace
}  // namespace kn
