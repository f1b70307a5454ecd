#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kn {

// A note is its lines, each followed by "|"; an image without a note has the empty string.
inline constexpr char kNoteLineEnd = '|';

// Field n (counted from 1) of `text` cut at `separator`: the text between the separator before
// it (or the start) and the separator that ends it. The field after the last separator is
// field count + 1; every other n, 0 included, gives the empty string ("a|b|": field 2 is "b",
// field 3 is empty).
std::string ExtractToken(std::string_view text, char separator, int n);

// The note of the lines the notes box shows (its visual lines, a wrapped paragraph giving one
// line per shown line): each line followed by "|". A last empty line, which a text ending in a
// line break shows, is not counted: {"a", ""} gives "a|", {""} gives "".
std::string NoteFromMemoLines(const std::vector<std::string>& lines);

// The same for a text without wrapping, its lines cut at "\n" ("a\n\nb" gives "a||b|").
std::string NoteFromMemoText(std::string_view text);

// The lines of a note: one per "|", holding the text before it; text after the last "|" is
// not shown, so a note without "|" gives no line.
std::vector<std::string> MemoLinesFromNote(std::string_view note);

// The memo text that shows a note: each line followed by a line break, as lines added to the
// memo one by one stand. The break after the last line leaves the empty last line that saving
// does not count, so a note ending in empty lines comes back whole.
std::string MemoTextFromNote(std::string_view note);

}  // namespace kn
