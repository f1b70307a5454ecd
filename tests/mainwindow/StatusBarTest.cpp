// The status bar's panels: a text wider than its panel ends in "…" at the border, never cut
// through a character, and the panel's tooltip shows it whole.
#include <QHelpEvent>
#include <QToolTip>

#include "tests/mainwindow/StoreFixture.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

const QChar kEllipsis(0x2026);

class StatusBarTest : public StoreFixture {
protected:
    // What the panel shows of its caption and what its tooltip says, the tooltip asked for as
    // the pointer resting on the panel asks.
    struct Seen {
        QString shown, tip;
    };
    static Seen SeenOn(TPanel* panel) {
        QToolTip::hideText();
        const QPoint at = panel->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, panel->mapToGlobal(at));
        QApplication::sendEvent(panel, &help);
        return {panel->ShownCaption(), QToolTip::isVisible() ? QToolTip::text() : QString()};
    }

    // The shown caption fits between the panel's border and its margins.
    static void ExpectFits(TPanel* panel, const QString& shown) {
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(shown), panel->width() - 2 - 2 * 4)
            << shown.toStdString();
    }
};

TEST_F(StatusBarTest, ALongImageNameEndsInAnEllipsisAndShowsWholeInTheTooltip) {
    Start();
    const struct {
        const char* what;
        QString name;
        bool cut;
    } rows[] = {
        {"short", QStringLiteral("IMG_0001.jpg"), false},
        {"empty", QString(), false},
        {"long",
         QStringLiteral("A very long image name that no status panel could ever show whole ")
             .repeated(3),
         true},
        {"long Cyrillic", QStringLiteral("Очень длинное имя снимка у моря ").repeated(6), true},
        {"characters outside the basic plane", QString::fromUtf8("\U0001F30A").repeated(200), true},
    };
    TPanel* panel = parts().Status.pn_FileName();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        AddImage(row.name);
        ClickThumbnail(store().Count() - 1);
        ASSERT_EQ(panel->Caption(), row.name);
        const Seen seen = SeenOn(panel);
        ExpectFits(panel, seen.shown);
        if (!row.cut) {
            EXPECT_EQ(seen.shown, row.name);
            EXPECT_EQ(seen.tip, QString());
            continue;
        }
        ASSERT_FALSE(seen.shown.isEmpty());
        EXPECT_EQ(seen.shown.back(), kEllipsis);
        const QString kept = seen.shown.chopped(1);
        EXPECT_TRUE(row.name.startsWith(kept)) << seen.shown.toStdString();
        EXPECT_FALSE(!kept.isEmpty() && kept.back().isHighSurrogate());
        EXPECT_EQ(seen.tip, row.name);
    }
    EXPECT_TRUE(errors.errors.empty());
}

// The name of the notebook saved last follows the panel's width: whole in a wide window, cut in
// the narrowest.
TEST_F(StatusBarTest, TheNotebookNameIsCutOnlyWhileThePanelIsTooNarrow) {
    ScopedUserHome home;
    TempDir folder;
    Start();
    AddImage(QStringLiteral("Harbour"));
    const QString name = QStringLiteral("Summer at the sea with the children and the dog.kvb");
    RunGuarded([&] { form().SaveNotebookTo(folder.File(name.toStdString())); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    TPanel* panel = parts().Status.pn_NameNotebook();
    ASSERT_EQ(panel->Caption(), name);
    for (const auto& [width, cut] :
         {std::pair{1800, false}, std::pair{form().minimumWidth(), true}}) {
        SCOPED_TRACE(width);
        form().resize(width, form().height());
        QApplication::processEvents();
        ASSERT_EQ(form().width(), width);
        const Seen seen = SeenOn(panel);
        ExpectFits(panel, seen.shown);
        EXPECT_EQ(seen.shown == name, !cut) << seen.shown.toStdString();
        EXPECT_EQ(seen.tip, cut ? name : QString());
    }
}

}  // namespace
}  // namespace kn::test
