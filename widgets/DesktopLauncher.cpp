#include "widgets/DesktopLauncher.h"

#include <QDesktopServices>
#include <QProcess>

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
