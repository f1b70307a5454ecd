// The dialogs as the user sees them in any desktop's fonts: every control each page object names
// is found once, and every text of every dialog reads whole, in the fonts the test runs with and
// in fonts half as large again, the dialog growing from its design size to hold them.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "dialogs/AboutBox.h"
#include "dialogs/DirectoryDialogForm.h"
#include "dialogs/InfoForm.h"
#include "dialogs/OpenSaveGeneralForm.h"
#include "dialogs/PrintForm.h"
#include "dialogs/SaveDialogForm.h"
#include "dialogs/TransparentForm.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextFits.h"

namespace kn::test {
namespace {

// One dialog in one of its states: how it is made, set up and listed by its page object.
struct DialogCase {
    const char* what;
    std::function<std::unique_ptr<TFramelessForm>(QWidget* owner)> make;
    std::function<std::vector<QObject*>(const QObject& dialog)> parts;
    // The transparent-colour picker lays itself out for each picture it shows, and is tested so.
    bool laidOutByDesign = true;
};

std::vector<DialogCase> Dialogs() {
    const auto image = [] {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        return picture;
    };
    return {
        {"the image file dialog to open",
         [](QWidget* owner) {
             auto dialog = std::make_unique<TSaveDialogForm>(owner);
             dialog->SetUpOpenMode();
             return dialog;
         },
         [](const QObject& d) { return SaveDialogPage(d).EveryPart(); }},
        {"the image file dialog to save, as JPEG",
         [image](QWidget* owner) {
             auto dialog = std::make_unique<TSaveDialogForm>(owner);
             dialog->SetUpSaveMode(image());
             SaveDialogPage(*dialog).ComboBox2()->setCurrentIndex(1);
             return dialog;
         },
         [](const QObject& d) { return SaveDialogPage(d).EveryPart(); }},
        {"the image file dialog to save, as PNG",
         [image](QWidget* owner) {
             auto dialog = std::make_unique<TSaveDialogForm>(owner);
             dialog->SetUpSaveMode(image());
             SaveDialogPage(*dialog).ComboBox2()->setCurrentIndex(2);
             return dialog;
         },
         [](const QObject& d) { return SaveDialogPage(d).EveryPart(); }},
        {"the notebook dialog to open",
         [](QWidget* owner) {
             auto dialog = std::make_unique<TOpenSaveGeneralForm>(owner);
             dialog->SetUpOpen(QStringLiteral("Open Notebook"));
             return dialog;
         },
         [](const QObject& d) { return NotebookDialogPage(d).EveryPart(); }},
        {"the notebook dialog to save an executable",
         [](QWidget* owner) {
             auto dialog = std::make_unique<TOpenSaveGeneralForm>(owner);
             dialog->SetUpSave(QStringLiteral("Save Notebook executable file"));
             return dialog;
         },
         [](const QObject& d) { return NotebookDialogPage(d).EveryPart(); }},
        {"the print preview",
         [image](QWidget* owner) {
             auto dialog = std::make_unique<TPrintForm>(owner);
             dialog->SetMainPreviewImage(image());
             return dialog;
         },
         [](const QObject& d) { return PrintPage(d).EveryPart(); }},
        {"the editor's About box",
         [](QWidget* owner) { return std::make_unique<TAboutBox>(owner); },
         [](const QObject& d) { return AboutPage(d).EveryPart(); }},
        {"the viewer's About box",
         [](QWidget* owner) {
             return std::make_unique<TAboutBox>(owner, QStringLiteral("Kelvo Davurozi Voziro"),
                                                TAboutPlacement::ScreenCenter);
         },
         [](const QObject& d) { return AboutPage(d).EveryPart(); }},
        {"the folder picker",
         [](QWidget* owner) { return std::make_unique<TDirectoryDialogForm>(owner); },
         [](const QObject& d) { return FolderPickerPage(d).EveryPart(); }},
        {"the progress window",
         [](QWidget* owner) {
             auto dialog = std::make_unique<TInfoForm>(owner);
             dialog->SetOperation(QStringLiteral("Create Notebook executable file"));
             dialog->SetFile(QStringLiteral("Holiday.exe"));
             return dialog;
         },
         [](const QObject& d) { return ProgressPage(d).EveryPart(); }},
        {"the transparent-colour picker",
         [](QWidget* owner) { return std::make_unique<TTransparentForm>(owner); },
         [](const QObject& d) { return TransparentPage(d).EveryPart(); }, false},
    };
}

// Every font of the dialog's controls half as large again, as a desktop with large type would
// give them.
void EnlargeFonts(QWidget& dialog) {
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || widget->isWindow())
            continue;
        QFont font = widget->font();
        if (font.pixelSize() > 0)
            font.setPixelSize(font.pixelSize() * 3 / 2);
        else
            font.setPointSizeF(font.pointSizeF() * 1.5);
        widget->setFont(font);
    }
}

class DialogPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.setGeometry(30, 40, 900, 700);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    ScopedUserHome home;
    QWidget owner;
};

TEST_F(DialogPagesTest, EveryNamedControlIsFoundOnceAndIsADifferentOne) {
    for (const DialogCase& dialog : Dialogs()) {
        SCOPED_TRACE(dialog.what);
        const std::unique_ptr<TFramelessForm> form = dialog.make(&owner);
        const std::vector<QObject*> every = dialog.parts(*form);
        EXPECT_EQ(std::set<QObject*>(every.begin(), every.end()).size(), every.size());
        for (const QObject* part : every)
            EXPECT_FALSE(part->objectName().isEmpty());
    }
}

TEST_F(DialogPagesTest, AMissingNameFailsTheTestWithThatName) {
    TSaveDialogForm form(&owner);
    EXPECT_NONFATAL_FAILURE(
        {
            try {
                FindPart<QLabel>(form, "NoSuchLabel");
            } catch (const std::logic_error&) {
            }
        },
        "no QLabel named \"NoSuchLabel\" under SaveDialogForm");
}

// Shown in the fonts the test runs with, and again with every font half as large again: every
// text reads whole, nothing reaches out of what it lies on or covers its neighbour, and the
// dialog is never smaller than its design, growing where the larger type needs it.
TEST_F(DialogPagesTest, EveryTextReadsWholeInAnyFontAndTheDialogGrowsToHoldIt) {
    for (const DialogCase& dialog : Dialogs()) {
        if (!dialog.laidOutByDesign)
            continue;
        SCOPED_TRACE(dialog.what);
        const std::unique_ptr<TFramelessForm> form = dialog.make(&owner);
        const QSize designed = form->ClientSize();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_EQ(CutTexts(*form), std::vector<std::string>());
        const QSize shown = form->ClientSize();
        EXPECT_GE(shown.width(), designed.width());
        EXPECT_GE(shown.height(), designed.height());
        form->hide();

        EnlargeFonts(*form);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_EQ(CutTexts(*form), std::vector<std::string>()) << "in larger type";
        EXPECT_GE(form->ClientSize().width(), shown.width());
        EXPECT_GE(form->ClientSize().height(), shown.height());
        form->hide();
    }
}

}  // namespace
}  // namespace kn::test
