// The page object the GUI tests reach the main window through: each control it names is found,
// once, under the editor's window, and no two of its names lead to the same control.
#include <gtest/gtest-spi.h>

#include <set>
#include <stdexcept>

#include "tests/mainwindow/EditorFixture.h"

namespace kn::test {
namespace {

using WindowPartsTest = EditorFixture;

TEST_F(WindowPartsTest, EveryNamedControlIsFoundOnceAndIsADifferentOne) {
    Start();
    const std::vector<QObject*> every = parts().EveryPart();
    EXPECT_EQ(std::set<QObject*>(every.begin(), every.end()).size(), every.size());
    for (const QObject* part : every)
        EXPECT_FALSE(part->objectName().isEmpty());
}

TEST_F(WindowPartsTest, AMissingNameFailsTheTestWithThatName) {
    Start();
    // A dialog the window owns reuses the title bar's names: it is not searched.
    ASSERT_GT(form().findChildren<TSpeedButton*>(QStringLiteral("bt_Exit")).size(), 1);
    EXPECT_EQ(parts().Frame.bt_Exit()->window(), &form());
    EXPECT_NONFATAL_FAILURE(
        {
            try {
                FindPart<TPanel>(form(), "pn_NoSuchPanel");
            } catch (const std::logic_error&) {
            }
        },
        "no kn::TPanel named \"pn_NoSuchPanel\"");
}

}  // namespace
}  // namespace kn::test
