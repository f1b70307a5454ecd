#include "metadata/IptcInfoList.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/base/Error.h"

namespace kn {

namespace {

constexpr uint8_t kTagMarker = 0x1C;
constexpr char kPhotoshopSignature[] = "Photoshop 3.0";  // 13 characters and a zero byte
constexpr size_t kPhotoshopSignatureLength = 13;
constexpr uint8_t kIptcResource[6] = {'8', 'B', 'I', 'M', 0x04, 0x04};
constexpr size_t kHeaderLength = 26;
constexpr size_t kDataSizeOffset = 22;
constexpr size_t kMaxStandardLength = 0x7FFF;
constexpr size_t kMaxItemLength = 0x7FFFFFFF;

void PutBigEndian32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value >> 24);
    out[at + 1] = static_cast<uint8_t>(value >> 16);
    out[at + 2] = static_cast<uint8_t>(value >> 8);
    out[at + 3] = static_cast<uint8_t>(value);
}

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Where the datasets of a Photoshop resource block begin, or `length` when the block has no
// IPTC resource.
size_t FindDatasetsOfResource(const uint8_t* block, size_t length) {
    const uint8_t* const end = block + length;
    const uint8_t* found = nullptr;
    for (const uint8_t* p = block; end - p >= static_cast<ptrdiff_t>(sizeof kIptcResource); ++p) {
        if (std::memcmp(p, kIptcResource, sizeof kIptcResource) == 0) {
            found = p;
            break;
        }
    }
    if (found == nullptr)
        return length;
    const size_t afterId = static_cast<size_t>(found - block) + sizeof kIptcResource;

    // The resource name (a length byte and the name, padded to an even size) and the 4-byte
    // data size come next. When they are whole, the datasets start right behind them; their
    // bytes may hold 0x1C (a data size of 0x1C05, a 28-byte name), which must not be taken
    // for a dataset.
    if (afterId < length) {
        size_t nameSize = 1 + size_t{block[afterId]};
        nameSize += nameSize & 1;
        const size_t dataStart = afterId + nameSize + 4;
        if (dataStart < length && block[dataStart] == kTagMarker)
            return dataStart;
    }
    // Otherwise look for the first dataset marker behind the resource id, and take the last
    // marker of a run, as a run can only be a size byte in front of the first dataset.
    size_t p = afterId;
    while (p < length && block[p] != kTagMarker)
        ++p;
    while (p + 1 < length && block[p + 1] == kTagMarker)
        ++p;
    return p;
}

}  // namespace

const TIPTCInfoList::Item& TIPTCInfoList::At(int32_t index) const {
    if (index < 0 || index >= Count()) {
        throw Error("IPTC list: index " + std::to_string(index) + " out of range (" +
                    std::to_string(Count()) + " items)");
    }
    return items_[static_cast<size_t>(index)];
}

std::string TIPTCInfoList::TextOf(int32_t index) const {
    if (index < 0 || index >= Count())
        return std::string();
    return items_[static_cast<size_t>(index)].bytes;
}

int32_t TIPTCInfoList::RecordOf(int32_t index) const {
    return At(index).record;
}

int32_t TIPTCInfoList::DatasetOf(int32_t index) const {
    return At(index).dataset;
}

TIPTCItemInfo TIPTCInfoList::InfoOf(int32_t index) const {
    const Item& item = At(index);
    return {item.record, item.dataset, static_cast<int32_t>(item.bytes.size())};
}

int32_t TIPTCInfoList::FindItem(int32_t record, int32_t dataset) const {
    for (int32_t i = 0; i < Count(); ++i) {
        const Item& item = items_[static_cast<size_t>(i)];
        if (item.record == record && item.dataset == dataset)
            return i;
    }
    return -1;
}

int32_t TIPTCInfoList::AddText(int32_t record, int32_t dataset, std::string_view text) {
    return AddBytes(record, dataset, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
}

int32_t TIPTCInfoList::AddBytes(int32_t record, int32_t dataset, size_t length,
                                const uint8_t* bytes) {
    // A dataset length field holds at most 32 bits, an item's length 31.
    if (length > kMaxItemLength) {
        throw Error("IPTC list: an item of " + std::to_string(length) + " bytes is too large");
    }
    Item item{record, dataset, {}};
    if (length > 0)
        item.bytes.assign(reinterpret_cast<const char*>(bytes), length);
    items_.push_back(std::move(item));
    userChanged_ = true;
    return Count() - 1;
}

void TIPTCInfoList::Clear() {
    items_.clear();
    userChanged_ = true;
}

void TIPTCInfoList::CopyItemsFrom(const TIPTCInfoList* source) {
    if (source == nullptr)
        return;
    if (source != this) {
        items_ = source->items_;
        userChanged_ = source->userChanged_;
    }
}

std::vector<uint8_t> TIPTCInfoList::BuildBlock(bool withHeader) const {
    std::vector<uint8_t> out;
    if (items_.empty())
        return out;

    if (withHeader) {
        out.assign(kHeaderLength, 0);
        std::memcpy(out.data(), kPhotoshopSignature, sizeof kPhotoshopSignature);
        std::memcpy(out.data() + 14, kIptcResource, sizeof kIptcResource);
    } else {
        const uint8_t version[] = {kTagMarker, 0x02, 0x00, 0x00, 0x02, 0x00, 0x02};
        out.assign(version, version + sizeof version);
    }

    uint64_t dataSize = 0;
    for (const Item& item : items_) {
        if (item.bytes.empty())
            continue;
        if (item.record == kIptcEnvelopeRecord && item.dataset == kIptcRecordVersionDataset) {
            continue;
        }
        const size_t length = item.bytes.size();
        out.push_back(kTagMarker);
        out.push_back(static_cast<uint8_t>(item.record));
        out.push_back(static_cast<uint8_t>(item.dataset));
        if (length <= kMaxStandardLength) {
            out.push_back(static_cast<uint8_t>(length >> 8));
            out.push_back(static_cast<uint8_t>(length));
            dataSize += 5 + length;
        } else {
            out.push_back(0x80);
            out.push_back(0x04);
            out.resize(out.size() + 4);
            PutBigEndian32(out, out.size() - 4, static_cast<uint32_t>(length));
            dataSize += 9 + length;
        }
        out.insert(out.end(), item.bytes.begin(), item.bytes.end());
    }
    if (out.size() % 2 != 0)
        out.push_back(0);
    if (withHeader)
        PutBigEndian32(out, kDataSizeOffset, static_cast<uint32_t>(dataSize));
    return out;
}

bool TIPTCInfoList::ParseBlock(const uint8_t* block, size_t length) {
    Clear();
    if (length == 0 || block == nullptr)
        return false;

    size_t p = 0;
    if (length >= kPhotoshopSignatureLength &&
        std::memcmp(block, kPhotoshopSignature, kPhotoshopSignatureLength) == 0) {
        p = FindDatasetsOfResource(block, length);
    } else {
        while (p < length && block[p] != kTagMarker)
            ++p;
        while (p + 1 < length && block[p + 1] == kTagMarker)
            ++p;
    }

    bool read = false;
    while (p < length && block[p] == kTagMarker) {
        // Record, dataset, two length bytes and at least one more byte must follow.
        if (length - p < 6)
            break;
        const int32_t record = block[p + 1];
        const int32_t dataset = block[p + 2];
        uint64_t dataLength = 0;
        uint64_t data = 0;
        if ((block[p + 3] & 0x80) != 0) {
            if (length - p < 9)
                break;
            dataLength = BigEndian32(block + p + 5);
            data = p + 9;
        } else {
            dataLength = (uint32_t{block[p + 3]} << 8) | block[p + 4];
            data = p + 5;
        }
        if (data + dataLength > length)
            break;
        AddBytes(record, dataset, static_cast<size_t>(dataLength), block + data);
        p = static_cast<size_t>(data + dataLength);
        read = true;
    }
    userChanged_ = false;
    return read;
}

}  // namespace kn
