// IPTC block parsing: any bytes parse without reading past them, and what was read builds into
// blocks of both forms that read back to the same items. Stored as UTF-8 after an edit, every
// text dataset is well-formed UTF-8 that shows the same text, and the list says UTF-8 exactly
// when some text is not ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "metadata/IptcInfoList.h"
#include "metadata/IptcText.h"
#include "platform/base/UnicodeText.h"

namespace {

// The items a block of either form carries: every item but empty ones and the record version.
std::vector<kn::TIPTCItemInfo> Written(const kn::TIPTCInfoList& list,
                                       std::vector<std::string>& texts) {
    std::vector<kn::TIPTCItemInfo> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const kn::TIPTCItemInfo info = list.InfoOf(i);
        if (info.Length == 0 || (info.Record == 2 && info.Dataset == 0))
            continue;
        out.push_back(info);
        texts.push_back(list.TextOf(i));
    }
    return out;
}

bool Same(const std::vector<kn::TIPTCItemInfo>& a, const std::vector<kn::TIPTCItemInfo>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Record != b[i].Record || a[i].Dataset != b[i].Dataset ||
            a[i].Length != b[i].Length) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kn::TIPTCInfoList list;
    list.ParseBlock(data, size);
    std::vector<std::string> texts;
    const std::vector<kn::TIPTCItemInfo> items = Written(list, texts);
    for (bool header : {true, false}) {
        const std::vector<uint8_t> block = list.BuildBlock(header);
        kn::TIPTCInfoList again;
        again.ParseBlock(block.data(), block.size());
        std::vector<std::string> againTexts;
        if (!Same(Written(again, againTexts), items) || againTexts != texts)
            std::abort();
    }

    std::vector<std::string> shown;
    bool wide = false;
    for (int32_t i = 0; i < list.Count(); ++i) {
        shown.push_back(kn::IptcItemText(list, i));
        wide = wide || (kn::IsIptcTextDataset(list.RecordOf(i), list.DatasetOf(i)) &&
                        !kn::IsAscii(list.TextOf(i)));
    }
    const bool declared = kn::IptcDeclaresUtf8(list);
    kn::TIPTCInfoList utf8;
    utf8.CopyItemsFrom(&list);
    kn::StoreIptcTextAsUtf8(utf8);
    if (kn::IptcDeclaresUtf8(utf8) != (wide || declared))
        std::abort();
    const int32_t added = utf8.Count() - list.Count();
    if (added != 0 && (added != 1 || !wide))
        std::abort();
    for (int32_t i = 0, k = 0; i < list.Count(); ++i, ++k) {
        if (added == 1 && utf8.RecordOf(k) == 1 && utf8.DatasetOf(k) == 90 &&
            !(list.RecordOf(i) == 1 && list.DatasetOf(i) == 90))
            ++k;
        if (!kn::IsIptcTextDataset(list.RecordOf(i), list.DatasetOf(i)))
            continue;
        const std::string text = utf8.TextOf(k);
        if (wide && (!kn::IsValidUtf8(text) || text != shown[static_cast<size_t>(i)]))
            std::abort();
    }
    return 0;
}
