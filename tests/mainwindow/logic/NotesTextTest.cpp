#include "mainwindow/logic/NotesText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kn {
namespace {

using Lines = std::vector<std::string>;

TEST(NotesText, MemoTextToNote) {
    const struct {
        const char* text;
        const char* note;
    } cases[] = {
        {"first\nsecond", "first|second|"},
        {"a\n\nb", "a||b|"},
        {"a\n", "a|"},     // the empty line after a final line break is not counted
        {"a\n\n", "a||"},  // only that one
        {"", ""},
        {"\n", "|"},
        {"x|y", "x|y|"},  // a pasted bar stays in the line
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteFromMemoText(c.text), c.note) << c.text;
}

TEST(NotesText, ShownLinesToNote) {
    // A paragraph wrapped into three shown lines is saved as three note lines.
    EXPECT_EQ(NoteFromMemoLines({"a long line ", "wrapped by ", "the box"}),
              "a long line |wrapped by |the box|");
    EXPECT_EQ(NoteFromMemoLines({}), "");
    EXPECT_EQ(NoteFromMemoLines({""}), "");
    EXPECT_EQ(NoteFromMemoLines({"a", ""}), "a|");
}

TEST(NotesText, NoteToMemoLines) {
    const struct {
        const char* note;
        Lines lines;
    } cases[] = {
        {"first|second|", {"first", "second"}},
        {"a||b|", {"a", "", "b"}},
        {"no bar", {}},
        {"", {}},
        {"a|tail", {"a"}},  // text after the last bar is not shown
        {"|", {""}},
        {"\xD0\x96|\xD0\x81|", {"\xD0\x96", "\xD0\x81"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoLinesFromNote(c.note), c.lines) << c.note;
}

TEST(NotesText, RoundTripsThroughTheMemo) {
    // Filled as the selection fills it, the memo gives back the same note, empty lines at
    // the end included.
    for (const char* note : {"first|second|", "a||b|", "", "|", "|x||", "a long line |wrapped|"})
        EXPECT_EQ(NoteFromMemoText(MemoTextFromNote(note)), note) << note;
    EXPECT_EQ(MemoTextFromNote("first|second|"), "first\nsecond\n");
    EXPECT_EQ(MemoTextFromNote("a|tail"), "a\n");
    EXPECT_EQ(MemoTextFromNote("no bar"), "");
    // What the user types keeps its lines.
    for (const char* text : {"first\nsecond", "a\n\nb", "x"})
        EXPECT_EQ(MemoTextFromNote(NoteFromMemoText(text)), std::string(text) + "\n") << text;
}

TEST(ExtractToken, Fields) {
    const struct {
        const char* text;
        int n;
        const char* field;
    } cases[] = {
        {"a|b|", 0, ""}, {"a|b|", 1, "a"},  {"a|b|", 2, "b"},      {"a|b|", 3, ""},
        {"a|b|", 4, ""}, {"a|b|c", 3, "c"}, {"whole", 1, "whole"}, {"whole", 2, ""},
        {"", 1, ""},     {"||", 2, ""},     {"a|b", -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractToken(c.text, '|', c.n), c.field) << c.text << " " << c.n;
}

TEST(ExtractToken, AgreesWithTheMemoLinesOfANote) {
    for (const char* note : {"first|second|", "a||b|", "x|y|tail", "", "|||"}) {
        const std::string text = note;
        const int bars = static_cast<int>(std::count(text.begin(), text.end(), '|'));
        Lines byToken;
        for (int n = 1; n <= bars; ++n)
            byToken.push_back(ExtractToken(text, '|', n));
        EXPECT_EQ(MemoLinesFromNote(text), byToken) << note;
    }
}

}  // namespace
}  // namespace kn
