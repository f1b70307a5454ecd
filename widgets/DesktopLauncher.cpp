#include "widgets/DesktopLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace kn {
namespace {

class XdgLauncher : public IDesktopLauncher {
public:
    // xdg-mime prints nothing when no program is set for the type; a missing xdg-mime means that
    // xdg-open, through which documents are opened, is missing as well.
    QString DefaultApplication(const QString& mimeType) override {
        QProcess query;
        query.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), mimeType});
        if (!query.waitForFinished(10000)) {
            query.kill();
            query.waitForFinished();
            return {};
        }
        if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
            return {};
        return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    }

    bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    // The browser's desktop entry is started through GLib's launcher, which fills its field codes
    // with the document as the entry asks (a file name or an address).
    bool OpenInWebBrowser(const QUrl& url) override {
        QString tried;
        for (const QString& type :
             {QStringLiteral("x-scheme-handler/http"), QStringLiteral("text/html")}) {
            const QString id = DefaultApplication(type);
            const QString entry =
                id.isEmpty() ? QString()
                             : QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
            if (entry.isEmpty() || entry == tried)
                continue;
            tried = entry;
            QProcess launch;
            launch.setProcessChannelMode(QProcess::ForwardedChannels);
            launch.start(QStringLiteral("gio"),
                         {QStringLiteral("launch"), entry,
                          url.isLocalFile() ? url.toLocalFile() : url.toString()});
            if (!launch.waitForFinished(10000)) {
                launch.kill();
                launch.waitForFinished();
                continue;
            }
            if (launch.exitStatus() == QProcess::NormalExit && launch.exitCode() == 0)
                return true;
        }
        return false;
    }
};

XdgLauncher g_desktop;
IDesktopLauncher* g_launcher = &g_desktop;

}  // namespace

ScopedDesktopLauncher::ScopedDesktopLauncher(IDesktopLauncher& launcher) : previous_(g_launcher) {
    g_launcher = &launcher;
}

ScopedDesktopLauncher::~ScopedDesktopLauncher() {
    g_launcher = previous_;
}

IDesktopLauncher& DesktopLauncher() {
    return *g_launcher;
}

}  // namespace kn
