#pragma once

// The character set of IPTC text. A list whose record 1, dataset 90 says ESC % G is UTF-8. Other
// lists say nothing of it: their ASCII and well-formed UTF-8 datasets read as they are, and the
// others in one single-byte code page, which a charset detector finds from all of them together
// (CharsetDetection.h). An edit never changes the letters of another dataset: new text is stored
// in the list's own character set when it can be, and otherwise every text dataset becomes
// UTF-8 and the list says so.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "metadata/IptcInfoList.h"
#include "platform/base/CodePage.h"

namespace kn {

// Record 1, dataset 90: the coded character set.
inline constexpr int32_t kIptcCharsetRecord = 1;
inline constexpr int32_t kIptcCharsetDataset = 90;

// Whether a dataset holds text: records 1 and 2 except their binary datasets (the record
// versions, file format and version, the character set, the preview's format, version and data).
bool IsIptcTextDataset(int32_t record, int32_t dataset);

// Whether the list's character-set dataset says UTF-8.
bool IptcDeclaresUtf8(const TIPTCInfoList& list);

// How a list's text datasets read.
struct TIptcTextReading {
    bool DeclaredUtf8 = false;
    // Not declared: the code page of the text datasets that are neither ASCII nor UTF-8, when
    // there are any.
    std::optional<TSingleByteCodePage> CodePage;
    // Not declared: some text dataset holds non-ASCII text that is well-formed UTF-8.
    bool UnmarkedUtf8 = false;
};
TIptcTextReading IptcTextReadingOf(const TIPTCInfoList& list);

// The text of one item as UTF-8.
std::string IptcItemText(const TIPTCInfoList& list, int32_t index, const TIptcTextReading& reading);
std::string IptcItemText(const TIPTCInfoList& list, int32_t index);

// New values of one dataset, as UTF-8 text.
struct TIptcTextEdit {
    int32_t Record = 0;
    int32_t Dataset = 0;
    std::vector<std::string> Values;
};

// Replaces each edited dataset's items by its values in place (TIPTCInfoList::ReplaceDataset);
// every other item keeps its bytes. The values are stored in the list's character set:
// - a list that declares UTF-8, and ASCII values anywhere, as they are;
// - in a list without the declaration, in its single-byte code page when every value has its
//   letters there, as UTF-8 when its non-ASCII text is all UTF-8;
// - otherwise every text dataset is converted to UTF-8 from the way it reads and the list says
//   ESC % G, so that every program reads the same letters as before.
void StoreIptcTexts(TIPTCInfoList& list, const std::vector<TIptcTextEdit>& edits);

// When any text dataset holds a byte above 0x7F, every text dataset is converted to UTF-8 from
// the way it reads (text already in UTF-8 keeps its bytes) and the character-set dataset says
// ESC % G, in place when there was one, else behind the other record-1 datasets. A list of ASCII
// text is left as it is, its character-set dataset included.
void StoreIptcTextAsUtf8(TIPTCInfoList& list);

}  // namespace kn
