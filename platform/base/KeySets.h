#pragma once

#include <string>
#include <string_view>

namespace kn {

// The characters the notes box takes from the keyboard, as Unicode (the program's code page is
// Windows-1251): the Latin letters, the digits, the space, the 30 signs
// . , _ ! & ? @ # $ ; : \ / - + * ^ % < > { } [ ] = ~ ( ) " and the numero sign, and the 66
// Cyrillic letters of the code page. 159 characters, sorted. Not in it, among others: "|"
// (the note's line end), the apostrophe, the backquote and the tab.
const std::u32string& NotesKeySet();

// The characters the file-name boxes take from the keyboard: the Latin letters, the space, the
// digits, "_!&?" and the 66 Cyrillic letters. 133 characters, sorted.
const std::u32string& NameKeySet();

inline constexpr char32_t kBackspaceKey = 8;
inline constexpr char32_t kLineFeedKey = 10;
inline constexpr char32_t kReturnKey = 13;

// Whether a typed character reaches the notes box: backspace, carriage return, line feed and
// the characters of NotesKeySet. Pasted text is not filtered.
bool NotesKeyAccepted(char32_t c);

// Whether a typed character reaches a file-name box: backspace and the characters of
// NameKeySet; every other character, control characters included, is dropped.
bool NameKeyAccepted(char32_t c);

// Typed text that arrives as a string (an input method's commit) with the characters a filter
// refuses removed.
std::u32string FilterTypedText(std::u32string_view text, bool (*accepted)(char32_t));

}  // namespace kn
