/*
 * Key filters for the notes and file-name boxes. Each admits its editing keys before refusing
 * control characters, and FilterTypedText applies one to a committed string.
 */
#include "platform/base/KeySets.h"

namespace kn {

bool IsControlCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool NotesKeyAccepted(char32_t c) {
    if (c == kBackspaceKey || c == kReturnKey || c == kLineFeedKey)
        return true;
    return c != U'|' && !IsControlCharacter(c);
}

bool NameKeyAccepted(char32_t c) {
    return c == kBackspaceKey || (c != U'/' && !IsControlCharacter(c));
}

std::u32string FilterTypedText(std::u32string_view text, bool (*accepted)(char32_t)) {
    std::u32string out;
    for (char32_t c : text) {
        if (accepted(c))
            out.push_back(c);
    }
    return out;
}

}  // namespace kn
