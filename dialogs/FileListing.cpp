#include "dialogs/FileListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "notebook/CaseFold.h"

namespace kn {

QString LowerExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

QStringList ListFolderFiles(const QString& folder,
                            const std::function<bool(const QString&)>& accept) {
    // QDir::Files without QDir::Hidden leaves out dot-files and every folder; symbolic links to
    // folders count as folders.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList names;
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() || entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (accept(entry.fileName()))
            names.append(entry.fileName());
    }
    // The same order as the notebook listing's: Latin and Cyrillic letters folded, ties by bytes.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return LessIgnoringCase(a.toStdString(), b.toStdString());
    });
    return names;
}

}  // namespace kn
