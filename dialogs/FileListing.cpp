#include "dialogs/FileListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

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
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

int64_t FileSizeOf(const QString& path) {
    if (QFileInfo(path).isDir())
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

QString KilobyteText(int64_t bytes, const QString& decimalSeparator) {
    if (bytes < 0)
        return QStringLiteral("0");
    // std::nearbyint rounds halves to the even integer in the default rounding mode.
    const double kilobytes = std::nearbyint(static_cast<double>(bytes) / 1024.0 * 100.0) / 100.0;
    QString result = QString::number(kilobytes, 'g', 15);  // always with "."
    result.replace(QLatin1Char('.'), decimalSeparator);
    return result;
}

}  // namespace kn
