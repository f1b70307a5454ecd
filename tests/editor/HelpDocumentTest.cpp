// The help document that the build makes beside the editor, read by poppler's tools.
#include <gtest/gtest.h>

#include <QString>
#include <set>
#include <string>
#include <vector>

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

// The words of a text: runs of letters of any script (numbers, marks and Markdown aside).
std::set<std::string> WordsOf(const std::string& utf8) {
    std::set<std::string> words;
    QString word;
    for (const QChar c : QString::fromStdString(utf8)) {
        if (c.isLetter()) {
            word += c;
        } else if (!c.isLowSurrogate() && !word.isEmpty()) {
            words.insert(word.toStdString());
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.insert(word.toStdString());
    return words;
}

// Every word of the guide's text can be found (and copied) in the PDF: no letters are lost to
// ligature glyphs that carry no text ("ti" in "title", "tt" in "button", "fi" in "file").
TEST(HelpDocumentTest, TheTextLayerHoldsEveryWordOfTheGuide) {
    const std::string document = JoinPath(FolderOf(KN_EDITOR_PROGRAM), kHelpDocumentName);
    const std::set<std::string> written = WordsOf(ReadFileBytes(KN_HELP_SOURCE));
    const std::set<std::string> found =
        WordsOf(CommandOutput("pdftotext -enc UTF-8 '" + document + "' - 2>/dev/null"));
    ASSERT_GT(written.size(), 300u);
    for (const char* word : {"title", "button", "file", "printing", "position", "options"})
        EXPECT_EQ(written.count(word), 1u) << "the guide uses " << word;
    std::vector<std::string> missing;
    for (const std::string& word : written)
        if (found.count(word) == 0)
            missing.push_back(word);
    EXPECT_TRUE(missing.empty()) << missing.size() << " words missing, first: " << missing.front();
}

}  // namespace
}  // namespace kn::test
