// The help document that the build makes beside the editor, read by poppler's tools.
#include <gtest/gtest.h>

#include "mainwindow/ShellCommands.h"
#include "platform/base/Paths.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

TEST(HelpDocumentTest, IsAPdfBesideTheEditorThatCoversEveryCommand) {
    const std::string document = JoinPath(FolderOf(KN_EDITOR_PROGRAM), kHelpDocumentName);
    ASSERT_TRUE(PathExists(document));
    const std::string info = CommandOutput("pdfinfo '" + document + "' 2>&1");
    EXPECT_NE(info.find("Title:           Kelvo Notebook Help"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;

    // Text as a reader gets it out of the PDF, line breaks and hyphenation aside.
    std::string text;
    for (char c : CommandOutput("pdftotext -enc UTF-8 '" + document + "' - 2>&1"))
        text += c == '\n' ? ' ' : c;
    for (const char* phrase :
         {"Add Image(s)", "Rename Image", "Add Notes", "Edit Exif", "Edit IPTC", "Exif GPS",
          "Save Changes", "Save Notebook", "Open Notebook", "Associate", "Create EXE",
          "Kelvo Davurozi Voziro", "Save Image As", "Save All Images", "Print Image",
          "kelvonotebook/", "Temporary"}) {
        EXPECT_NE(text.find(phrase), std::string::npos) << phrase;
    }
}

}  // namespace
}  // namespace kn::test
