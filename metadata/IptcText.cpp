#include "metadata/IptcText.h"

#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/UnicodeText.h"

namespace kn {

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

std::string IptcItemText(const TIPTCInfoList& list, int32_t index) {
    return IptcTextToUtf8(list.TextOf(index), IptcDeclaresUtf8(list));
}

void StoreIptcTextAsUtf8(TIPTCInfoList& list) {
    bool wide = false;
    for (int32_t i = 0; i < list.Count() && !wide; ++i) {
        wide = IsIptcTextDataset(list.RecordOf(i), list.DatasetOf(i)) && !IsAscii(list.TextOf(i));
    }
    if (!wide) {
        return;
    }
    const bool declared = IptcDeclaresUtf8(list);
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (!IsIptcTextDataset(list.RecordOf(i), list.DatasetOf(i))) {
            continue;
        }
        const std::string bytes = list.TextOf(i);
        const std::string text = IptcTextToUtf8(bytes, declared);
        if (text != bytes) {
            list.SetBytesOf(i, text);
        }
    }
    const int32_t marker = list.FindItem(kIptcCharsetRecord, kIptcCharsetDataset);
    if (marker >= 0) {
        if (!declared) {
            list.SetBytesOf(marker, kIptcUtf8CharsetMarker);
        }
        return;
    }
    int32_t at = 0;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (list.RecordOf(i) == kIptcCharsetRecord) {
            at = i + 1;
        }
    }
    list.InsertText(at, kIptcCharsetRecord, kIptcCharsetDataset, kIptcUtf8CharsetMarker);
}

}  // namespace kn
