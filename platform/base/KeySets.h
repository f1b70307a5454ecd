#pragma once

#include <string>
#include <string_view>

namespace kn {

inline constexpr char32_t kBackspaceKey = 8;
inline constexpr char32_t kLineFeedKey = 10;
inline constexpr char32_t kReturnKey = 13;

// The control characters: C0 (0..31), DEL and C1 (0x80..0x9F). No keyboard letter or sign is
// one; the notebook's text files could not keep them as typed.
bool IsControlCharacter(char32_t c);

// Whether a character reaches the notes box, typed, pasted or dropped: backspace, carriage
// return, line feed and every other character that is not a control character, except "|",
// which ends a line of the notes file.
bool NotesKeyAccepted(char32_t c);

// Whether a typed character reaches a file-name box: backspace and every character that is not a
// control character, except "/", which no file name holds. The name is still checked to be a
// bare file name before anything is written under it.
bool NameKeyAccepted(char32_t c);

// Typed text that arrives as a string (an input method's commit) with the characters a filter
// refuses removed.
std::u32string FilterTypedText(std::u32string_view text, bool (*accepted)(char32_t));

}  // namespace kn
