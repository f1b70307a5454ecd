/*
 * Reads and writes the text datasets of an IPTC list in one character set. IptcTextReadingOf
 * judges the list once: a UTF-8 declaration settles it; otherwise well-formed UTF-8 datasets are
 * only flagged, and the rest are pooled for a single code-page guess. IptcItemText turns any
 * dataset into UTF-8 by that reading. StoreIptcTexts takes the reading before it touches the list
 * and picks one of three ways to store the edits. When it must convert, ConvertToUtf8 rereads the
 * untouched datasets by that earlier reading, then sets or inserts the UTF-8 marker.
 */
#include "metadata/IptcText.h"

#include <algorithm>

#include "metadata/CharsetDetection.h"
#include "platform/base/UnicodeText.h"

namespace kn {

namespace {

// Every text dataset converted from the way `reading` reads it, and the list declared UTF-8.
void ConvertToUtf8(TIPTCInfoList& list, const TIptcTextReading& reading) {
    // Only bytes that change are written back, so ASCII and already-UTF-8 datasets keep theirs
    // untouched.
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (!IsIptcTextDataset(list.RecordOf(i), list.DatasetOf(i))) {
            continue;
        }
        const std::string bytes = list.TextOf(i);
        const std::string text = IptcItemText(list, i, reading);
        if (text != bytes) {
            list.SetBytesOf(i, text);
        }
    }
    const int32_t marker = list.FindItem(kIptcCharsetRecord, kIptcCharsetDataset);
    if (marker >= 0) {
        // An existing marker keeps its place; it is rewritten only when it did not already say
        // UTF-8.
        if (!reading.DeclaredUtf8) {
            list.SetBytesOf(marker, kIptcUtf8CharsetMarker);
        }
        return;
    }
    // With no marker, the new one goes one past the last record-1 item, or at index 0 when there
    // is none: for records 1, 1, 2, 2 it lands at index 2.
    int32_t at = 0;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (list.RecordOf(i) == kIptcCharsetRecord) {
            at = i + 1;
        }
    }
    list.InsertText(at, kIptcCharsetRecord, kIptcCharsetDataset, kIptcUtf8CharsetMarker);
}

bool AnyNonAsciiText(const TIPTCInfoList& list) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (IsIptcTextDataset(list.RecordOf(i), list.DatasetOf(i)) && !IsAscii(list.TextOf(i))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsIptcTextDataset(int32_t record, int32_t dataset) {
    if (record == 1) {
        return dataset != 0 && dataset != 20 && dataset != 22 && dataset != kIptcCharsetDataset;
    }
    if (record == 2) {
        return dataset != 0 && dataset != 200 && dataset != 201 && dataset != 202;
    }
    return false;
}

bool IptcDeclaresUtf8(const TIPTCInfoList& list) {
    const int32_t index = list.FindItem(kIptcCharsetRecord, kIptcCharsetDataset);
    return index >= 0 && list.TextOf(index) == kIptcUtf8CharsetMarker;
}

TIptcTextReading IptcTextReadingOf(const TIPTCInfoList& list) {
    TIptcTextReading reading;
    reading.DeclaredUtf8 = IptcDeclaresUtf8(list);
    if (reading.DeclaredUtf8) {
        return reading;
    }
    // The detector judges all of the list's text in a single-byte code page at once: one short
    // dataset says too little.
    std::string singleByte;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (!IsIptcTextDataset(list.RecordOf(i), list.DatasetOf(i))) {
            continue;
        }
        const std::string bytes = list.TextOf(i);
        if (IsAscii(bytes)) {
            continue;
        }
        // UTF-8 datasets stay out of the pool, so they cannot sway the code-page guess.
        if (IsValidUtf8(bytes)) {
            reading.UnmarkedUtf8 = true;
            continue;
        }
        if (!singleByte.empty()) {
            singleByte.push_back('\n');
        }
        singleByte += bytes;
    }
    if (!singleByte.empty()) {
        reading.CodePage = DetectSingleByteCodePage(singleByte);
    }
    return reading;
}

std::string IptcItemText(const TIPTCInfoList& list, int32_t index,
                         const TIptcTextReading& reading) {
    // Windows-1251 is only the fallback for when no dataset needed a code-page guess.
    return IptcTextToUtf8(list.TextOf(index), reading.DeclaredUtf8,
                          reading.CodePage.value_or(TSingleByteCodePage::Windows1251));
}

std::string IptcItemText(const TIPTCInfoList& list, int32_t index) {
    return IptcItemText(list, index, IptcTextReadingOf(list));
}

void StoreIptcTexts(TIPTCInfoList& list, const std::vector<TIptcTextEdit>& edits) {
    // The reading is taken before any edit, so a later conversion reads each untouched dataset the
    // way it read before.
    const TIptcTextReading reading = IptcTextReadingOf(list);
    const bool ascii = std::all_of(edits.begin(), edits.end(), [](const TIptcTextEdit& edit) {
        return std::all_of(edit.Values.begin(), edit.Values.end(),
                           [](const std::string& value) { return IsAscii(value); });
    });
    // How the values go into the list: as they are, in the list's code page, or with the whole
    // list converted to UTF-8.
    enum class TStore { AsTheyAre, InCodePage, ConvertList } store = TStore::AsTheyAre;
    std::vector<std::vector<std::string>> encoded;
    // When the list declares UTF-8 or every edited value is ASCII, store stays AsTheyAre.
    if (!reading.DeclaredUtf8 && !ascii) {
        if (reading.CodePage) {
            store = TStore::InCodePage;
            for (const TIptcTextEdit& edit : edits) {
                std::vector<std::string>& values = encoded.emplace_back();
                for (const std::string& value : edit.Values) {
                    std::optional<std::string> bytes = Utf8ToSingleByte(value, *reading.CodePage);
                    // One value without its letters in the code page sends the whole list to
                    // UTF-8; the partly filled `encoded` is then never read.
                    if (!bytes) {
                        store = TStore::ConvertList;
                        break;
                    }
                    values.push_back(std::move(*bytes));
                }
                if (store == TStore::ConvertList) {
                    break;
                }
            }
        } else if (!reading.UnmarkedUtf8) {
            store = TStore::ConvertList;  // an ASCII list gets its first letters beyond ASCII
        }
    }
    for (size_t i = 0; i < edits.size(); ++i) {
        const TIptcTextEdit& edit = edits[i];
        list.ReplaceDataset(edit.Record, edit.Dataset,
                            store == TStore::InCodePage ? encoded[i] : edit.Values);
    }
    if (store == TStore::ConvertList) {
        // The new values are UTF-8 already and read so; the others read as they did before.
        ConvertToUtf8(list, reading);
    }
}

void StoreIptcTextAsUtf8(TIPTCInfoList& list) {
    if (AnyNonAsciiText(list)) {
        ConvertToUtf8(list, IptcTextReadingOf(list));
    }
}

}  // namespace kn
