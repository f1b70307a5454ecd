/*
 * Shows a lazily filled folder tree whose nodes carry their folder path, a filled flag and a
 * placeholder flag in item data roles. Each folder node is added with a placeholder child when it
 * has subfolders, so it shows an expander before anything is read. Expanding or browsing through a
 * node calls Fill, which swaps the placeholder for the real children. Refresh and BrowseTo call
 * Sync, which merges a filled node's children with a fresh sorted listing without rebuilding it.
 * The Volumes node has no path and is kept by FillVolumes instead.
 */
#include "widgets/ShellFolderTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStyle>
#include <algorithm>

#include "platform/base/Mounts.h"
#include "widgets/Colors.h"

namespace kn {
namespace {

// Folder path of a node; empty on the Volumes node and on placeholders, and Fill and RootFor skip
// nodes with an empty path.
constexpr int kPathRole = Qt::UserRole;
// True once Fill has replaced the placeholder with real children; Sync only walks the children of
// nodes that have it.
constexpr int kFilledRole = Qt::UserRole + 1;
constexpr int kPlaceholderRole = Qt::UserRole + 2;

// A null item, such as the current item when nothing is selected, gives an empty path.
QString PathOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kPathRole).toString() : QString();
}

bool IsFilled(const QTreeWidgetItem* item) {
    return item->data(0, kFilledRole).toBool();
}

bool IsPlaceholder(const QTreeWidgetItem* item) {
    return item->data(0, kPlaceholderRole).toBool();
}

// Without QDir::Hidden the iterator skips hidden folders, and a folder that cannot be read yields
// nothing, so both give no expander.
bool HasSubfolders(const QString& folder) {
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    return it.hasNext();
}

// Avoids a doubled slash under the root: ("/", "usr") gives "/usr", ("/home/u", "docs") gives
// "/home/u/docs".
QString ChildPath(const QString& parent, const QString& name) {
    return parent.endsWith(QLatin1Char('/')) ? parent + name : parent + QLatin1Char('/') + name;
}

// Case-insensitive order with a case-sensitive tiebreak, so the order is strict: "Abc" and "abc"
// fold equal, then the code-unit comparison puts "Abc" first.
bool NameLess(const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// A collapsed node shows an expander only when it has subfolders: a placeholder child stands in
// for them until the node is filled.
void SetPlaceholder(QTreeWidgetItem* item, bool wanted) {
    // The placeholder is only ever inserted at index 0, so checking the first child is enough.
    QTreeWidgetItem* first = item->childCount() > 0 ? item->child(0) : nullptr;
    const bool present = first && IsPlaceholder(first);
    if (wanted && !present) {
        auto* placeholder = new QTreeWidgetItem;
        placeholder->setData(0, kPlaceholderRole, true);
        item->insertChild(0, placeholder);
    } else if (!wanted && present) {
        delete item->takeChild(0);
    }
}

}  // namespace

TShellFolderTree::TShellFolderTree(QWidget* parent, const QString& objectName)
    : QTreeWidget(parent) {
    setObjectName(objectName);
    setHeaderHidden(true);
    setColumnCount(1);
    setFont(CaptionFont(12));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);

    // Home is inserted at index 0 and the file system root at index 1; the Volumes node follows
    // them.
    AddFolderItem(nullptr, 0, QStringLiteral("Home"), QDir::homePath())
        ->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
    AddFolderItem(nullptr, 1, QStringLiteral("File System"), QStringLiteral("/"))
        ->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
    volumes_ = new QTreeWidgetItem(QStringList{QStringLiteral("Volumes")});
    volumes_->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
    addTopLevelItem(volumes_);
    FillVolumes();

    // Filling on expansion is what turns the placeholder into real subfolders; Fill returns at
    // once for nodes already filled.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Fill(item); });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                if (now != before)
                    emit Change();
            });
}

QTreeWidgetItem* TShellFolderTree::AddFolderItem(QTreeWidgetItem* parent, int index,
                                                 const QString& name, const QString& path) {
    auto* item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, kPathRole, path);
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    if (parent)
        parent->insertChild(index, item);
    else
        insertTopLevelItem(index, item);
    // Every added node lists its own folder once to decide on the expander, so filling a node
    // reads each child's folder as well.
    SetPlaceholder(item, HasSubfolders(path));
    return item;
}

QStringList TShellFolderTree::SubfolderNames(const QString& folder) {
    // NoSort here because the names are sorted with NameLess next; Sync's merge depends on that
    // same order.
    QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

void TShellFolderTree::Fill(QTreeWidgetItem* item) {
    // The Volumes node and placeholder items have no path, and a filled node must not get its
    // children twice.
    if (item == volumes_ || IsFilled(item) || PathOf(item).isEmpty())
        return;
    // The placeholder goes first, so the real children start at index 0 and line up with the name
    // indices.
    SetPlaceholder(item, false);
    const QString path = PathOf(item);
    const QStringList names = SubfolderNames(path);
    for (int i = 0; i < names.size(); ++i)
        AddFolderItem(item, i, names[i], ChildPath(path, names[i]));
    item->setData(0, kFilledRole, true);
}

void TShellFolderTree::Sync(QTreeWidgetItem* item) {
    const QString path = PathOf(item);
    // An unfilled node has no real children to compare, so only its expander is brought up to
    // date.
    if (!IsFilled(item)) {
        SetPlaceholder(item, HasSubfolders(path));
        return;
    }
    const QStringList names = SubfolderNames(path);
    // Walks backwards so taking a child does not shift the indices still to be visited.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        if (!names.contains(item->child(i)->text(0)))
            delete item->takeChild(i);
    }
    // What is left is a subsequence of the new names in the same order.
    for (int i = 0; i < names.size(); ++i) {
        QTreeWidgetItem* child = i < item->childCount() ? item->child(i) : nullptr;
        // Example: children [a, c] and new names [a, b, c]: a matches and is synced, c is not b so
        // b is inserted at 1, then c matches at 2.
        if (child && child->text(0) == names[i])
            Sync(child);
        else
            AddFolderItem(item, i, names[i], ChildPath(path, names[i]));
    }
}

// Volumes that are gone are removed first; new ones are appended after the existing ones, not
// sorted in.
void TShellFolderTree::FillVolumes() {
    std::vector<std::string> folders = MountedVolumeFolders();
    QStringList wanted;
    for (const std::string& folder : folders)
        wanted.append(QString::fromStdString(folder));
    for (int i = volumes_->childCount() - 1; i >= 0; --i) {
        if (!wanted.contains(PathOf(volumes_->child(i))))
            delete volumes_->takeChild(i);
    }
    for (const QString& folder : wanted) {
        bool present = false;
        for (int i = 0; i < volumes_->childCount() && !present; ++i)
            present = PathOf(volumes_->child(i)) == folder;
        if (present)
            continue;
        QTreeWidgetItem* item =
            AddFolderItem(volumes_, volumes_->childCount(), QFileInfo(folder).fileName(), folder);
        item->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
        item->setToolTip(0, folder);
    }
}

QString TShellFolderTree::SelectedPath() const {
    return PathOf(currentItem());
}

// Picks the root node with the longest path that covers `path`. Example: for "/home/u/docs", both
// "/" and "/home/u" cover it, and "/home/u" wins, so rootPath is "/home/u". Requires rootPath to
// come in empty.
QTreeWidgetItem* TShellFolderTree::RootFor(const QString& path, QString& rootPath) const {
    QTreeWidgetItem* best = nullptr;
    auto consider = [&](QTreeWidgetItem* item) {
        const QString candidate = PathOf(item);
        if (candidate.isEmpty())
            return;
        // The trailing "/" keeps "/home/u" from covering "/home/u2"; "/" is handled on its own
        // because appending a slash to it would give "//".
        const bool covers = path == candidate || candidate == QLatin1String("/") ||
                            path.startsWith(candidate + QLatin1Char('/'));
        if (covers && (!best || candidate.size() > rootPath.size())) {
            best = item;
            rootPath = candidate;
        }
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        consider(topLevelItem(i));
    for (int i = 0; i < volumes_->childCount(); ++i)
        consider(volumes_->child(i));
    return best;
}

bool TShellFolderTree::BrowseTo(const QString& path) {
    if (path.isEmpty())
        return false;
    // A relative path is resolved against the process's current folder; cleaning removes "." and
    // ".." and trailing slashes so the path compares with the node paths.
    const QString target = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (!QFileInfo(target).isDir())
        return false;
    QString rootPath;
    QTreeWidgetItem* item = RootFor(target, rootPath);
    if (!item)
        return false;
    // Example: root "/" and target "/usr/lib" give "usr/lib", so ["usr", "lib"]; a target equal to
    // its root gives no elements and selects the root node.
    const QStringList elements =
        target.mid(rootPath.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Placeholders have no text and are skipped so they can never match a name.
    const auto childNamed = [](QTreeWidgetItem* parent, const QString& name) {
        for (int i = 0; i < parent->childCount(); ++i) {
            if (!IsPlaceholder(parent->child(i)) && parent->child(i)->text(0) == name)
                return parent->child(i);
        }
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    for (const QString& element : elements) {
        Fill(item);
        QTreeWidgetItem* next = childNamed(item, element);
        if (!next) {
            // The folder may have come after the node was filled: read the node again.
            Sync(item);
            next = childNamed(item, element);
        }
        // A failure partway leaves the nodes passed so far filled but the selection untouched.
        if (!next)
            return false;
        item = next;
    }
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    // Changing the current item emits Change through the currentItemChanged connection.
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

void TShellFolderTree::focusInEvent(QFocusEvent* event) {
    // The item view would make its first row current here.
    QAbstractScrollArea::focusInEvent(event);
    // Repaints the rows so the tree's focused look is drawn.
    viewport()->update();
}

void TShellFolderTree::Refresh() {
    // Volumes are read first so newly mounted ones exist before the volume nodes are synced.
    FillVolumes();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // The Volumes node has no folder; FillVolumes already brought its children up to date.
        if (topLevelItem(i) != volumes_)
            Sync(topLevelItem(i));
    }
    for (int i = 0; i < volumes_->childCount(); ++i)
        Sync(volumes_->child(i));
}

}  // namespace kn
