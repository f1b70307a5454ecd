/*
 * Tests the help, about and associate commands with the desktop replaced by FakeDesktop, which
 * ScopedDesktopLauncher installs for each test. FakeDesktop decides whether a PDF program exists
 * and whether programs and the browser start, and it records every URL it is handed. BoxesShownBy
 * runs a command while a 5 ms timer reads and answers any modal message box, so a command that
 * shows a box still returns. The help test walks a table of desktop states and compares the boxes
 * and the URLs tried, in order, with each row.
 */
#include "mainwindow/ShellCommands.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QUrl>

#include "platform/base/DesktopAssociation.h"
#include "platform/base/Paths.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/mainwindow/EditorFixture.h"
#include "tests/support/TempDir.h"
#include "widgets/DesktopLauncher.h"

namespace kn::test {
namespace {

// The desktop as the test sets it up: a PDF program or none, whether its programs start, and
// what was opened (whether it started or not) and what was given to the web browser.
struct FakeDesktop : IDesktopLauncher {
    // An empty name stands for a desktop with no PDF program.
    QString pdfProgram;
    bool programsStart = true;
    bool browserStarts = true;
    std::vector<QUrl> opened, browsed;
    QString DefaultApplication(const QString& mimeType) override {
        // Only the PDF type gets an answer; any other type gets an empty name.
        return mimeType == QStringLiteral("application/pdf") ? pdfProgram : QString();
    }
    bool OpenUrl(const QUrl& url) override {
        // The URL is recorded before the result is returned, so rows can list tries that failed.
        opened.push_back(url);
        return programsStart;
    }
    bool OpenInWebBrowser(const QUrl& url) override {
        browsed.push_back(url);
        return browserStarts;
    }
};

// What a message box said, read while it was up; the box is then closed with a button.
struct ShownBox {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class ShellCommandsTest : public EditorFixture {
protected:
    // Runs `command` and answers each message box it shows with `answer`, recording it; the
    // text without the places where the box may break its lines.
    std::vector<ShownBox> BoxesShownBy(const std::function<void()>& command,
                                       QMessageBox::StandardButton answer = QMessageBox::Ok) {
        std::vector<ShownBox> boxes;
        QTimer poll;
        // Qt's timer also fires inside the nested event loop a modal box runs, so the box is read
        // and answered while the command is still waiting on it.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxes.push_back(
                {box->windowTitle(), QString(box->text()).remove(QChar(0x200B)), box->icon()});
            box->button(answer)->click();
        });
        // The timer lives only in this function, so polling stops once the command returns.
        poll.start(5);
        command();
        return boxes;
    }

    FakeDesktop desktop;
    // Declared after desktop, so it is built after the fake and destroyed before it.
    ScopedDesktopLauncher desktopScope{desktop};
};

// The help goes to the desktop's PDF program, else to its web browser; when neither starts, a
// warning says where the file is and Yes shows its folder. A missing document shows nothing.
TEST_F(ShellCommandsTest, HelpOpensTheDocumentWithThePdfProgramOrTheBrowserOrNamesIt) {
    Start();
    TempDir programFolder;
    const std::string document = programFolder.File(kHelpDocumentName);
    const QUrl documentUrl = QUrl::fromLocalFile(QString::fromStdString(document));
    const QUrl folderUrl = QUrl::fromLocalFile(QString::fromStdString(programFolder.Path()));
    // kAnswerNo answers No; the other two values answer Yes, and kNoBox also requires that no box
    // appears.
    enum Box { kNoBox, kAnswerYes, kAnswerNo };
    struct Row {
        const char* what;
        const char* pdfProgram;
        bool programsStart, browserStarts, documentThere;
        Box box;
        std::vector<QUrl> opened, browsed;
    } const rows[] = {
        {"PDF program", "org.gnome.Evince.desktop", true, true, true, kNoBox, {documentUrl}, {}},
        {"PDF program, document missing",
         "org.gnome.Evince.desktop",
         true,
         true,
         false,
         kNoBox,
         {},
         {}},
        {"no PDF program: the browser", "", true, true, true, kNoBox, {}, {documentUrl}},
        {"a PDF program that does not start: the browser",
         "org.gnome.Evince.desktop",
         false,
         true,
         true,
         kNoBox,
         {documentUrl},
         {documentUrl}},
        {"no PDF program, no browser: Yes shows the folder",
         "",
         true,
         false,
         true,
         kAnswerYes,
         {folderUrl},
         {documentUrl}},
        {"no PDF program, no browser: No", "", true, false, true, kAnswerNo, {}, {documentUrl}},
        {"nothing starts, Yes: the folder is asked for",
         "org.gnome.Evince.desktop",
         false,
         false,
         true,
         kAnswerYes,
         {documentUrl, folderUrl},
         {documentUrl}},
        {"no PDF program, document missing", "", true, true, false, kNoBox, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        desktop.pdfProgram = QString::fromLatin1(row.pdfProgram);
        desktop.programsStart = row.programsStart;
        desktop.browserStarts = row.browserStarts;
        desktop.opened.clear();
        desktop.browsed.clear();
        // A file that begins with a PDF header makes the document present; removing it covers the
        // rows where the help is missing and nothing may be opened or shown.
        if (row.documentThere)
            WriteFileBytes(document, "%PDF-1.4\n");
        else
            std::remove(document.c_str());
        const auto boxes = BoxesShownBy([&] { OpenHelpDocument(programFolder.Path()); },
                                        row.box == kAnswerNo ? QMessageBox::No : QMessageBox::Yes);
        if (row.box != kNoBox) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, QStringLiteral("Warning"));
            // The warning names the document's full path.
            EXPECT_EQ(boxes[0].text,
                      QStringLiteral("No program on this system opens PDF files, and no web "
                                     "browser could be started to show the help.\n\nThe help "
                                     "is the file \"%1\". Show its folder?")
                          .arg(QString::fromStdString(document)));
            EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // Compares whole vectors, so both the order of tries and the absence of any extra try are
        // checked.
        EXPECT_EQ(desktop.opened, row.opened);
        EXPECT_EQ(desktop.browsed, row.browsed);
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(ShellCommandsTest, TheHelpButtonLooksBesideTheProgram) {
    Start();
    desktop.pdfProgram = QStringLiteral("viewer.desktop");
    // The button looks for the document in the program's own folder, so the file is written there
    // for the click.
    const std::string document =
        JoinPath(QCoreApplication::applicationDirPath().toStdString(), kHelpDocumentName);
    WriteFileBytes(document, "%PDF-1.4\n");
    QTest::mouseClick(parts().Frame.bt_Help(), Qt::LeftButton);
    // Removed before the assertions, so a failing ASSERT cannot leave the file behind in the
    // program's folder.
    std::remove(document.c_str());
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QString::fromStdString(document)));
}

TEST_F(ShellCommandsTest, AboutShowsTheEditorsBoxUntilOk) {
    Start();
    QString shownName;
    // The callback reads the product name while the box is up and closes it with OK; otherwise the
    // click below would not return.
    WhenShown(*program->AboutBox, [&] {
        shownName = test::AboutPage(*program->AboutBox).ProductName()->text();
        QTest::mouseClick(test::AboutPage(*program->AboutBox).bt_OKAbout(), Qt::LeftButton);
    });
    QTest::mouseClick(parts().Frame.bt_About(), Qt::LeftButton);
    EXPECT_EQ(shownName, QStringLiteral("Kelvo Notebook"));
    EXPECT_FALSE(program->AboutBox->isVisible());
    // 1 is the accepted result that OK sets.
    EXPECT_EQ(program->AboutBox->result(), 1);
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(ShellCommandsTest, AssociateNamesThisProgramWithItsIconAtEverySize) {
    // Created before Start, so the program starts with the scoped home already in place.
    ScopedUserHome home;
    Start();
    // Through the Notebook menu, as the user reaches the command.
    for (QWidget* entry : {static_cast<QWidget*>(parts().Frame.MenuPanel()),
                           static_cast<QWidget*>(parts().Frame.pn_Notebook())})
        QTest::mouseMove(entry, entry->rect().center());
    ASSERT_TRUE(parts().Frame.bt_Associate()->isVisible());
    QTest::mouseClick(parts().Frame.bt_Associate(), Qt::LeftButton);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();

    const std::string entry =
        ReadFileBytes(JoinPath(UserDataHome(), "applications/kelvonotebook.desktop"));
    // The Exec line must name this program as DesktopExecProgram writes it, followed by " %f", the
    // desktop-entry code for one file.
    EXPECT_NE(entry.find("\nExec=" +
                         DesktopExecProgram(QCoreApplication::applicationFilePath().toStdString()) +
                         " %f\n"),
              std::string::npos)
        << entry;
    // For each listed size, for example 48, both the program icon and the file-type icon must
    // exist under icons/hicolor/48x48 as square PNGs of that size with an alpha channel.
    for (int size : kProgramIconSizes) {
        const std::string folder = JoinPath(
            UserDataHome(), "icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size));
        for (const char* name : {"apps/kelvonotebook.png", "mimetypes/application-x-kvbfile.png"}) {
            QImage icon;
            ASSERT_TRUE(icon.load(QString::fromStdString(JoinPath(folder, name)), "PNG"))
                << folder << "/" << name;
            EXPECT_EQ(icon.size(), QSize(size, size));
            EXPECT_TRUE(icon.hasAlphaChannel());
        }
    }
}

}  // namespace
}  // namespace kn::test
