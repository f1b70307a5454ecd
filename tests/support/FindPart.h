#pragma once

// Finding a window's controls by their object names, for the page objects the GUI tests reach
// windows and dialogs through.

#include <gtest/gtest.h>

#include <QDialog>
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace kn::test {

// Whether `object` belongs to `window` itself rather than to one of the dialogs it owns, which
// reuse some of the window's names.
inline bool OwnPart(const QObject& window, const QObject* object) {
    for (const QObject* up = object->parent(); up && up != &window; up = up->parent())
        if (qobject_cast<const QDialog*>(up))
            return false;
    return true;
}

// The one object of type T named `name` under `window`, outside its dialogs. A name that is
// missing, of another type or given twice fails the test with that name, rather than handing
// out a null pointer.
template <class T>
T* FindPart(const QObject& window, const char* name) {
    QList<T*> found = window.findChildren<T*>(QString::fromLatin1(name));
    found.removeIf([&](T* object) { return !OwnPart(window, object); });
    if (found.size() == 1)
        return found.front();
    const std::string what = std::string(found.empty() ? "no " : "more than one ") +
                             T::staticMetaObject.className() + " named \"" + name + "\" under " +
                             window.objectName().toStdString();
    ADD_FAILURE() << what;
    throw std::logic_error(what);
}

}  // namespace kn::test
