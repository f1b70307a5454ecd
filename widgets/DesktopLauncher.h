#pragma once

#include <QString>
#include <QUrl>

namespace kn {

// The desktop's programs for documents and web addresses. The programs ask the desktop (xdg-mime,
// xdg-open); tests install their own.
class IDesktopLauncher {
public:
    virtual ~IDesktopLauncher() = default;
    // The desktop entry that opens files of `mimeType` ("org.gnome.Evince.desktop"), empty when
    // the desktop has no program for them.
    virtual QString DefaultApplication(const QString& mimeType) = 0;
    // Opens a document or a web address with the desktop's program for it; false when no
    // program could be started.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Opens a document with the desktop's web browser (the program for web addresses), whatever
    // program the document's own type has; false when the desktop names no browser or it could
    // not be started.
    virtual bool OpenInWebBrowser(const QUrl& url) = 0;
};

// Installs a launcher for the lifetime of the object, then puts the previous one back.
class ScopedDesktopLauncher {
public:
    explicit ScopedDesktopLauncher(IDesktopLauncher& launcher);
    ~ScopedDesktopLauncher();
    ScopedDesktopLauncher(const ScopedDesktopLauncher&) = delete;
    ScopedDesktopLauncher& operator=(const ScopedDesktopLauncher&) = delete;

private:
    IDesktopLauncher* previous_;
};

// The launcher installed now: the desktop's own unless a test installed another.
IDesktopLauncher& DesktopLauncher();

}  // namespace kn
