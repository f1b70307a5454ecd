// The desktop's own launcher: a document given to the web browser reaches the program that the
// user's desktop names for web addresses (or, without one, for HTML), through its desktop entry.
#include "widgets/DesktopLauncher.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/base/DesktopAssociation.h"
#include "platform/base/Paths.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

// Puts an environment variable back as it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DesktopLauncherTest, TheWebBrowserOfTheDesktopGetsTheDocument) {
    if (CommandOutput("command -v gio").empty() || CommandOutput("command -v xdg-mime").empty())
        GTEST_SKIP() << "gio or xdg-mime is not installed";
    // A desktop that xdg-mime asks through the user's mimeapps.list alone.
    const ScopedVariable desktop("XDG_CURRENT_DESKTOP", "X-Generic");
    const struct {
        const char* what;
        const char* defaults;  // the [Default Applications] group's lines
        bool programThere;
        bool started;
    } rows[] = {
        {"the browser for web addresses", "x-scheme-handler/http=kn-browser.desktop\n", true, true},
        {"the program for HTML", "text/html=kn-browser.desktop\n", true, true},
        {"no browser", "image/png=kn-browser.desktop\n", true, false},
        {"an entry whose program is gone", "x-scheme-handler/http=kn-browser.desktop\n", false,
         false},
        {"an entry the desktop does not have", "x-scheme-handler/http=kn-missing.desktop\n", true,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ScopedUserHome home;
        const std::string browser = JoinPath(home.Home(), "bin/kn-browser");
        const std::string record = JoinPath(home.Home(), "arguments");
        std::filesystem::create_directories(FolderOf(browser));
        if (row.programThere)
            WriteRecordingProgram(browser, record);
        const std::string applications = JoinPath(UserDataHome(), "applications");
        std::filesystem::create_directories(applications);
        WriteFileBytes(
            JoinPath(applications, "kn-browser.desktop"),
            "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + browser + " %u\n");
        std::filesystem::create_directories(UserConfigHome());
        WriteFileBytes(JoinPath(UserConfigHome(), "mimeapps.list"),
                       std::string("[Default Applications]\n") + row.defaults);
        const std::string document = JoinPath(home.Home(), "help folder/kelvo help.pdf");
        std::filesystem::create_directories(FolderOf(document));
        WriteFileBytes(document, "%PDF-1.4\n");

        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(document));
        EXPECT_EQ(DesktopLauncher().OpenInWebBrowser(url), row.started);
        if (!row.started)
            continue;
        const std::string seen = AwaitRecord(record);
        ASSERT_TRUE(seen.starts_with(browser + "|")) << seen;
        const std::string given = seen.substr(browser.size() + 1, seen.size() - browser.size() - 2);
        // The entry asks for an address; GLib hands a local file over by its name or address.
        EXPECT_TRUE(given == document || QUrl(QString::fromStdString(given)) == url) << given;
    }
}

}  // namespace
}  // namespace kn::test
