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

// The desktop as the test sets it up: a PDF program or none, and what was opened.
struct FakeDesktop : IDesktopLauncher {
    QString pdfProgram;
    std::vector<QUrl> opened;
    QString DefaultApplication(const QString& mimeType) override {
        return mimeType == QStringLiteral("application/pdf") ? pdfProgram : QString();
    }
    bool OpenUrl(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
};

// What a message box said, read while it was up; the box is then closed with its button.
struct ShownBox {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class ShellCommandsTest : public EditorFixture {
protected:
    // Runs `command` and answers each message box it shows, recording it.
    std::vector<ShownBox> BoxesShownBy(const std::function<void()>& command) {
        std::vector<ShownBox> boxes;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxes.push_back({box->windowTitle(), box->text(), box->icon()});
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(5);
        command();
        return boxes;
    }

    FakeDesktop desktop;
    ScopedDesktopLauncher desktopScope{desktop};
};

TEST_F(ShellCommandsTest, HelpOpensTheDocumentOrSaysThatNoPdfViewerIsThere) {
    Start();
    TempDir programFolder;
    const std::string document = programFolder.File(kHelpDocumentName);
    struct Row {
        const char* what;
        const char* pdfProgram;
        bool documentThere;
        bool warned;
        bool opened;
    } const rows[] = {
        {"no PDF program, document there", "", true, true, false},
        {"no PDF program, no document", "", false, true, false},
        {"PDF program, document there", "org.gnome.Evince.desktop", true, false, true},
        {"PDF program, document missing", "org.gnome.Evince.desktop", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        desktop.pdfProgram = QString::fromLatin1(row.pdfProgram);
        desktop.opened.clear();
        if (row.documentThere)
            WriteFileBytes(document, "%PDF-1.4\n");
        else
            std::remove(document.c_str());
        const auto boxes = BoxesShownBy([&] { OpenHelpDocument(programFolder.Path()); });
        if (row.warned) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, QStringLiteral("Warning"));
            EXPECT_EQ(boxes[0].text,
                      QStringLiteral("Sorry, but no PDF viewer is installed on your system."));
            EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        if (row.opened) {
            ASSERT_EQ(desktop.opened.size(), 1u);
            EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QString::fromStdString(document)));
        } else {
            EXPECT_TRUE(desktop.opened.empty());
        }
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(ShellCommandsTest, TheHelpButtonLooksBesideTheProgram) {
    Start();
    desktop.pdfProgram = QStringLiteral("viewer.desktop");
    const std::string document =
        JoinPath(QCoreApplication::applicationDirPath().toStdString(), kHelpDocumentName);
    WriteFileBytes(document, "%PDF-1.4\n");
    QTest::mouseClick(parts().Frame.bt_Help(), Qt::LeftButton);
    std::remove(document.c_str());
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QString::fromStdString(document)));
}

TEST_F(ShellCommandsTest, AboutShowsTheEditorsBoxUntilOk) {
    Start();
    QString shownName;
    WhenShown(*program->AboutBox, [&] {
        shownName = test::AboutPage(*program->AboutBox).ProductName()->text();
        QTest::mouseClick(test::AboutPage(*program->AboutBox).bt_OKAbout(), Qt::LeftButton);
    });
    QTest::mouseClick(parts().Frame.bt_About(), Qt::LeftButton);
    EXPECT_EQ(shownName, QStringLiteral("Kelvo Notebook"));
    EXPECT_FALSE(program->AboutBox->isVisible());
    EXPECT_EQ(program->AboutBox->result(), 1);
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(ShellCommandsTest, AssociateNamesThisProgramWithItsIconAtEverySize) {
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
    EXPECT_NE(entry.find("\nExec=" +
                         DesktopExecProgram(QCoreApplication::applicationFilePath().toStdString()) +
                         " %f\n"),
              std::string::npos)
        << entry;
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
