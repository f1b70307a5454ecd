// Maker-note reading: any note bytes read without reading past them, and a note that was read
// writes out, reads back with the same entries and writes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "metadata/MakerNote.h"

namespace {

std::vector<uint8_t> Write(kn::TTagsHandler& handler, uint64_t position, int& length) {
    kn::TMemoryStream out(std::vector<uint8_t>(position, 0));
    out.Seek(position);
    length = handler.WriteMakerNote(out);
    const auto bytes = out.Bytes().subspan(position);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

// Input: one flags byte (bit 0: the enclosing structure is little-endian), two bytes of the
// note's position in that structure, then the note.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const bool le = data[0] & 1;
    const int64_t position = data[1] | data[2] << 8;
    kn::TTagsHandler handler;
    handler.ReadMakerNote(std::span<const uint8_t>(data + 3, size - 3), position, le);
    if (handler.Directory().Size() <= 12) {
        return 0;
    }
    const uint64_t at = position & ~1;  // the writer's caller aligns the note
    int length = 0;
    const std::vector<uint8_t> written = Write(handler, at, length);
    if (length == 0) {
        return 0;
    }
    kn::TTagsHandler back;
    back.ReadMakerNote(written, static_cast<int64_t>(at), true);
    if (back.EntryCount() != handler.EntryCount()) {
        std::abort();
    }
    for (size_t i = 0; i < back.Entries().size(); ++i) {
        const kn::TMakerNoteEntry& a = handler.Entries()[i];
        const kn::TMakerNoteEntry& b = back.Entries()[i];
        if (a.Tag != b.Tag || a.Type != b.Type || a.Count != b.Count) {
            std::abort();
        }
    }
    int again = 0;
    if (Write(back, at, again) != written) {
        std::abort();
    }
    return 0;
}
