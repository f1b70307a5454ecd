#pragma once

// The character set of IPTC text: datasets are read as UTF-8 when record 1, dataset 90 says
// ESC % G or their bytes are well-formed UTF-8, as Windows-1251 otherwise; an edited list that
// holds any non-ASCII text is stored as UTF-8 and says so.

#include <cstdint>
#include <string>

#include "metadata/IptcInfoList.h"

namespace kn {

// Record 1, dataset 90: the coded character set.
inline constexpr int32_t kIptcCharsetRecord = 1;
inline constexpr int32_t kIptcCharsetDataset = 90;

// Whether a dataset holds text: records 1 and 2 except their binary datasets (the record
// versions, file format and version, the character set, the preview's format, version and data).
bool IsIptcTextDataset(int32_t record, int32_t dataset);

// Whether the list's character-set dataset says UTF-8.
bool IptcDeclaresUtf8(const TIPTCInfoList& list);

// The text of one item as UTF-8.
std::string IptcItemText(const TIPTCInfoList& list, int32_t index);

// After an edit: when any text dataset holds a byte above 0x7F, every text dataset is converted
// to UTF-8 (by the reading rule, so text already in UTF-8 keeps its bytes) and the character-set
// dataset says ESC % G, in place when there was one, else behind the other record-1 datasets.
// A list of ASCII text is left as it is, its character-set dataset included.
void StoreIptcTextAsUtf8(TIPTCInfoList& list);

}  // namespace kn
