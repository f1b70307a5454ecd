#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kn {

// The extension of a file name from its last point on, lower-cased ("TRIP.KVB" gives ".kvb",
// "README" gives "").
QString LowerExtension(const QString& name);

// The names of the files of a folder that `accept` takes, sorted ignoring case. Hidden entries are
// left out, and so are folders (also a folder whose name looks like a file's).
QStringList ListFolderFiles(const QString& folder,
                            const std::function<bool(const QString&)>& accept);

}  // namespace kn
