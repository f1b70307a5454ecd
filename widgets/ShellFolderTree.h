#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>

namespace kn {

// A read-only tree of the machine's folders, rooted like a desktop: the home folder, the file
// system's root and a "Volumes" node (which has no folder of its own) over the mounted volumes.
// Hidden folders are left out; names sort ignoring case. Nodes are filled when they are first
// expanded or browsed through, synchronously, so what the tree shows follows from the disk at
// that moment; Refresh() reads again what has been filled. Change() follows every change of the
// selected node.
class TShellFolderTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TShellFolderTree(QWidget* parent = nullptr, const QString& objectName = QString());

    // The folder of the selected node, without a trailing "/" (except the root "/"); empty when
    // no node is selected or the node has no folder.
    QString SelectedPath() const;
    // Expands the nodes down to the folder and selects it. The path is made absolute and cleaned
    // first; a filled node that lacks the next folder is read again. Returns false, and leaves the
    // selection as it was, when the folder is not in the tree (missing, hidden, or not a folder).
    bool BrowseTo(const QString& path);
    // Reads the volumes and every filled node again: new folders appear, removed ones go (and
    // when the selected one goes, the selection moves and Change() follows).
    void Refresh();

    // The subfolders of a folder as the tree lists them: hidden ones left out, sorted ignoring
    // case.
    static QStringList SubfolderNames(const QString& folder);

signals:
    void Change();

protected:
    // Taking the focus selects nothing: the tree shows no folder until one is chosen.
    void focusInEvent(QFocusEvent* event) override;

private:
    QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, int index, const QString& name,
                                   const QString& path);
    void Fill(QTreeWidgetItem* item);
    void Sync(QTreeWidgetItem* item);
    void FillVolumes();
    QTreeWidgetItem* RootFor(const QString& path, QString& rootPath) const;

    QTreeWidgetItem* volumes_ = nullptr;
};

}  // namespace kn
