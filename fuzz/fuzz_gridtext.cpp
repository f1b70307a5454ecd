// The texts the main window makes of values taken from image files and of notes: any double
// formats without undefined behaviour and reads back to itself within 15 digits, any fraction
// is well formed, any UTF-16 and any metadata text gives valid UTF-8, any note survives the notes
// box, and any point hits a thumbnail index inside the strip.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mainwindow/logic/ExposureFraction.h"
#include "mainwindow/logic/FloatText.h"
#include "mainwindow/logic/NotesText.h"
#include "mainwindow/logic/StripDrag.h"
#include "mainwindow/logic/ViewZoom.h"
#include "platform/base/CodePage.h"
#include "platform/base/UnicodeText.h"

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

bool ValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = s[i];
        size_t more = 0;
        if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0x80) {
            return false;
        }
        if (s.size() - i <= more)
            return false;
        for (size_t k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        }
        i += more + 1;
    }
    return true;
}

void CheckNumber(double value) {
    const std::string text = kn::FormatGeneralFloat(value, ".");
    Check(!text.empty() && text.size() < 32);
    if (std::isfinite(value)) {
        // Read back in extended precision: the largest doubles round up past the double range.
        const long double back = std::strtold(text.c_str(), nullptr);
        Check(std::fabs(back - value) <= std::fabs(static_cast<long double>(value)) * 1e-14L);
    }
    const kn::Fraction f = kn::ReduceFraction(6, value);
    Check(f.denominator > 0 && 1000000 % f.denominator == 0);
    kn::FormatExposureTime(value);
    kn::ZoomLabelText(value);
    kn::WheelZoomStep(value, value > 0);
}

int32_t Int32At(const uint8_t* data, size_t size, size_t at) {
    int32_t v = 0;
    if (at + 4 <= size)
        std::memcpy(&v, data + at, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + 8 <= size && at < 64; at += 8) {
        double value;
        std::memcpy(&value, data + at, 8);
        CheckNumber(value);
    }

    std::u16string wide(size / 2, u'\0');
    if (!wide.empty())
        std::memcpy(wide.data(), data, wide.size() * 2);
    Check(ValidUtf8(kn::Utf16ToUtf8(wide)));

    // Metadata text of any bytes shows as valid UTF-8, by either reading.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(ValidUtf8(kn::MetadataTextToUtf8(bytes)));
    Check(ValidUtf8(kn::IptcTextToUtf8(bytes, true)));
    Check(!kn::IsValidUtf8(bytes) || ValidUtf8(bytes));
    Check(ValidUtf8(kn::Utf16ToUtf8(wide, true)));

    // A note's lines never hold a line break; a note as saved ends with its last line's bar.
    std::string note(reinterpret_cast<const char*>(data), size);
    for (char& c : note) {
        if (c == '\n')
            c = ' ';
    }
    const std::string shown = kn::MemoTextFromNote(note);
    const std::string saved = kn::NoteFromMemoText(shown);
    Check(kn::MemoLinesFromNote(saved) == kn::MemoLinesFromNote(note));
    if (note.empty() || note.back() == '|')
        Check(saved == note);

    kn::StripGeometry g;
    g.thumbWidth = Int32At(data, size, 0) & 0xFFFF;
    g.thumbHeight = Int32At(data, size, 4) & 0xFFFF;
    g.horizBorder = Int32At(data, size, 8) & 0xFF;
    g.vertBorder = Int32At(data, size, 12) & 0xFF;
    g.gridWidth = Int32At(data, size, 16);
    g.count = Int32At(data, size, 20) & 0xFFFFF;
    g.clientHeight = Int32At(data, size, 24) & 0xFFFF;
    g.clientWidth = Int32At(data, size, 28) & 0xFFFF;
    const int index = g.IndexAt(Int32At(data, size, 32), Int32At(data, size, 36),
                                g.ClampViewY(Int32At(data, size, 40)));
    Check(index >= 0 && index <= g.count);
    Check(g.MaxViewY() >= 0);
    const int cell = g.CellAt(Int32At(data, size, 32), Int32At(data, size, 36),
                              g.ClampViewY(Int32At(data, size, 40)));
    Check(cell >= -1 && cell < g.count);
    kn::InsertionLineAt(g, index, g.ClampViewY(Int32At(data, size, 40)));
    return 0;
}
