// IPTC block parsing: any bytes parse without reading past them, and what was read builds into
// blocks of both forms that read back to the same items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "metadata/IptcInfoList.h"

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
    return 0;
}
