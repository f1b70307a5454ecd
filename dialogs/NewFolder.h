#pragma once

#include <sys/types.h>

#include <QString>
#include <functional>

namespace kn {

// How a folder is made: mkdir(2), or a stand-in that tests give.
using TMakeDirectory = std::function<int(const char* path, mode_t mode)>;

// Makes the folder `name` inside `parent` and returns its path; an existing folder of that name
// is taken as it is. The name is one folder name: empty, ".", "..", or holding "/" or NUL, it is
// refused, so no folder is ever made outside `parent`. Raises kn::Error with the reason
// ("Cannot create folder "<name>": Permission denied").
QString CreateChildFolder(const QString& parent, const QString& name,
                          const TMakeDirectory& makeDirectory);

// `path` when it names a folder, else the nearest folder above it that exists ("/" at last); a
// relative path without such a folder is given back as it is.
QString NearestExistingFolder(const QString& path);

}  // namespace kn
