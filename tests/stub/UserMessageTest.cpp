#include "stub/UserMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace kn {
namespace {

// xmessage shows each line as it is given: the stub folds its text at spaces.
TEST(UserMessageTest, FoldsTextIntoLinesAtItsSpaces) {
    const struct {
        const char* text;
        size_t width;
        const char* folded;
    } cases[] = {
        {"short", 10, "short"},
        {"one two three", 7, "one two\nthree"},
        {"one two three", 8, "one two\nthree"},
        {"one two three", 13, "one two three"},
        {"a longerthanwidth word", 5, "a\nlongerthanwidth\nword"},
        {"  runs   of  spaces ", 9, "runs of\nspaces"},
        {"", 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FoldLines(c.text, c.width), c.folded);
    }
}

}  // namespace
}  // namespace kn
