/*
 * Converts between a note, whose lines each end in "|", and the lines or text the notes memo
 * shows, and cuts fields out of a separated text. Text becomes lines at "\n", and
 * NoteFromMemoLines drops one trailing empty line. MemoTextFromNote does the reverse, so "a\n\n"
 * gives {"a", "", ""}, then "a||", then "a\n\n" again.
 */
#include "mainwindow/logic/NotesText.h"

namespace kn {

std::string ExtractToken(std::string_view text, char separator, int n) {
    if (n <= 0)
        return {};
    // field is the number of the field that starts at `start`; each separator ends it. For "a|b|"
    // and n = 3, separators close fields 1 and 2, and the loop ends with field 3 at start 4,
    // giving "".
    int field = 1;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator)
            continue;
        if (field == n)
            return std::string(text.substr(start, i - start));
        ++field;
        start = i + 1;
    }
    return field == n ? std::string(text.substr(start)) : std::string();
}

std::string NoteFromMemoLines(const std::vector<std::string>& lines) {
    size_t count = lines.size();
    // Only one trailing empty line is dropped; any other empty lines stay as "|" each.
    if (count > 0 && lines.back().empty())
        --count;
    std::string note;
    for (size_t i = 0; i < count; ++i) {
        note += lines[i];
        note += kNoteLineEnd;
    }
    return note;
}

std::string NoteFromMemoText(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // At least one line is always pushed, so empty text gives {""}, which NoteFromMemoLines turns
    // into the empty note.
    for (;;) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return NoteFromMemoLines(lines);
}

std::vector<std::string> MemoLinesFromNote(std::string_view note) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < note.size(); ++i) {
        if (note[i] == kNoteLineEnd) {
            lines.emplace_back(note.substr(start, i - start));
            start = i + 1;
        }
    }
    // Text after the last "|" is never pushed, which is why a note without "|" gives no line.
    return lines;
}

std::string MemoTextFromNote(std::string_view note) {
    std::string text;
    for (const std::string& line : MemoLinesFromNote(note)) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace kn
