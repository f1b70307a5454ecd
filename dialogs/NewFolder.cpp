/*
 * Makes one folder inside a chosen folder through a given make function, and walks a path up to
 * the nearest folder that exists.
 */
#include "dialogs/NewFolder.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <string>

#include "dialogs/DialogParts.h"
#include "platform/base/Error.h"

namespace kn {

QString CreateChildFolder(const QString& parent, const QString& name,
                          const TMakeDirectory& makeDirectory) {
    const std::string shown = "Cannot create folder \"" + name.toStdString() + "\": ";
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        throw Error(shown + "a folder name cannot be empty, \".\" or \"..\", nor hold \"/\"");
    const QString path = WithTrailingSlash(parent) + name;
    const std::string bytes = path.toStdString();
    if (makeDirectory(bytes.c_str(), 0777) != 0) {
        // errno is kept before stat runs, since stat may change it.
        const int err = errno;
        struct stat st;
        // A folder of that name is the folder the user asked for.
        if (err == EEXIST && stat(bytes.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return path;
        throw Error(shown + std::strerror(err));
    }
    return path;
}

QString NearestExistingFolder(const QString& path) {
    QString folder = QDir::cleanPath(path);
    while (!QFileInfo(folder).isDir()) {
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        // A relative path with no slash left and no folder found comes back unchanged, not
        // cleaned.
        if (slash < 0)
            return path;
        // Each pass drops the last part: a missing "/a/b/c" tries "/a/b", then "/a"; a slash at
        // index 0 gives the root "/".
        folder = slash == 0 ? QStringLiteral("/") : folder.left(slash);
    }
    return folder;
}

}  // namespace kn
