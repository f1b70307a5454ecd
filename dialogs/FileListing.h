#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kn {

// The extension of a file name from its last point on, lower-cased ("TRIP.KVB" gives ".kvb",
// "README" gives "").
QString LowerExtension(const QString& name);

// The names of the files of a folder that `accept` takes, sorted ignoring case. Hidden entries are
// left out, and so are folders (also a folder whose name looks like a file's).
QStringList ListFolderFiles(const QString& folder,
                            const std::function<bool(const QString&)>& accept);

// The size of a file in bytes, taken through a read-only open; -1 for a folder or a file that
// cannot be opened for reading.
int64_t FileSizeOf(const QString& path);

// A size in bytes as kilobytes rounded to two decimals (halves to even) in the shortest general
// form with the given decimal separator: 1536 gives "1.5", 1000 "0.98", 2048 "2"; a negative size
// (no file) gives "0".
QString KilobyteText(int64_t bytes, const QString& decimalSeparator);

}  // namespace kn
