/*
 * Keeps an image's IPTC datasets as an ordered list of items (record, dataset, bytes) and converts
 * them to and from block form. BuildBlock writes either an APP13 payload behind a Photoshop
 * resource header or a headerless block that starts with the record version. ParseBlock finds the
 * first dataset in either form and reads datasets until one does not fit. Every mutator sets the
 * user-changed flag; ParseBlock clears it last, after its own AddBytes calls have set it. Indexed
 * access goes through At, which throws kn::Error, except TextOf, which returns empty instead.
 */
#include "metadata/IptcInfoList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "metadata/ByteSpanReader.h"
#include "platform/base/Error.h"

namespace kn {

namespace {

constexpr uint8_t kTagMarker = 0x1C;
constexpr char kPhotoshopSignature[] = "Photoshop 3.0";  // 13 characters and a zero byte
constexpr size_t kPhotoshopSignatureLength = 13;
constexpr uint8_t kIptcResource[6] = {'8', 'B', 'I', 'M', 0x04, 0x04};
// The header is 13 signature characters, a zero byte, the 6-byte resource id, an empty name padded
// to 2 bytes and a 4-byte data size: 14 + 6 + 2 = 22 is where that size starts, and 22 + 4 = 26.
constexpr size_t kHeaderLength = 26;
constexpr size_t kDataSizeOffset = 22;
// A length up to this fits the two-byte length field with its top bit clear; a longer one takes
// 0x80 0x04 and a 4-byte length.
constexpr size_t kMaxStandardLength = 0x7FFF;
constexpr size_t kMaxItemLength = 0x7FFFFFFF;

void PutBigEndian32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value >> 24);
    out[at + 1] = static_cast<uint8_t>(value >> 16);
    out[at + 2] = static_cast<uint8_t>(value >> 8);
    out[at + 3] = static_cast<uint8_t>(value);
}

// From `p` on: the first dataset marker, or the last of a run of them (only the last can start
// a dataset; the others are size bytes in front of it); the end when there is none.
int64_t LastMarkerOfFirstRun(const ByteSpanReader& in, int64_t p) {
    const auto length = static_cast<int64_t>(in.Size());
    while (p < length && in.U8(p) != kTagMarker)
        ++p;
    // Steps over the rest of a run of markers: for 1C 1C 02 starting at 0, the first loop stops at
    // 0, this one moves to 1 and stops there because the next byte is 02.
    while (in.U8(p + 1) == kTagMarker)
        ++p;
    return p;
}

// Where the datasets of a Photoshop resource block begin, or its end when the block has no
// IPTC resource.
int64_t FindDatasetsOfResource(const ByteSpanReader& in) {
    const auto length = static_cast<int64_t>(in.Size());
    int64_t found = -1;
    // Scans byte by byte for the first occurrence of the IPTC resource id.
    for (int64_t p = 0; in.Contains(p, sizeof kIptcResource); ++p) {
        if (std::memcmp(in.Slice(p, sizeof kIptcResource)->data(), kIptcResource,
                        sizeof kIptcResource) == 0) {
            found = p;
            break;
        }
    }
    if (found < 0)
        return length;
    const int64_t afterId = found + static_cast<int64_t>(sizeof kIptcResource);

    // The resource name (a length byte and the name, padded to an even size) and the 4-byte
    // data size come next. When they are whole, the datasets start right behind them; their
    // bytes may hold 0x1C (a data size of 0x1C05, a 28-byte name), which must not be taken
    // for a dataset.
    if (const auto nameLength = in.U8(afterId)) {
        // Worked example: an empty name gives 1, padded to 2, so the datasets start 2 + 4 = 6
        // bytes behind the id; a 28-byte name gives 29, padded to 30.
        int64_t nameSize = 1 + int64_t{*nameLength};
        nameSize += nameSize & 1;
        // The computed position is used only when a marker actually sits there.
        if (in.U8(afterId + nameSize + 4) == kTagMarker)
            return afterId + nameSize + 4;
    }
    // Otherwise the first dataset marker behind the resource id.
    return LastMarkerOfFirstRun(in, afterId);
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
    // A zero length skips the copy, so `bytes` is not read for an empty item.
    if (length > 0)
        item.bytes.assign(reinterpret_cast<const char*>(bytes), length);
    items_.push_back(std::move(item));
    userChanged_ = true;
    return Count() - 1;
}

void TIPTCInfoList::ReplaceDataset(int32_t record, int32_t dataset,
                                   const std::vector<std::string>& values) {
    // Builds a new vector, moving across every item of another dataset and putting all `values` in
    // place of the first matching item; later matches are dropped by not being copied.
    std::vector<Item> out;
    out.reserve(items_.size() + values.size());
    bool placed = false;
    for (Item& item : items_) {
        if (item.record != record || item.dataset != dataset) {
            out.push_back(std::move(item));
            continue;
        }
        if (!placed) {
            for (const std::string& value : values)
                out.push_back({record, dataset, value});
            placed = true;
        }
    }
    // No matching item existed, so the values go at the end; with no values nothing is added.
    if (!placed) {
        for (const std::string& value : values)
            out.push_back({record, dataset, value});
    }
    items_ = std::move(out);
    userChanged_ = true;
}

void TIPTCInfoList::SetBytesOf(int32_t index, std::string_view bytes) {
    // Called only for its range check, so an index out of range throws before anything is written.
    At(index);
    items_[static_cast<size_t>(index)].bytes.assign(bytes);
    userChanged_ = true;
}

void TIPTCInfoList::InsertText(int32_t index, int32_t record, int32_t dataset,
                               std::string_view text) {
    if (index < 0 || index > Count())
        throw Error("IPTC list: cannot insert at " + std::to_string(index));
    items_.insert(items_.begin() + index, Item{record, dataset, std::string(text)});
    userChanged_ = true;
}

void TIPTCInfoList::Clear() {
    items_.clear();
    userChanged_ = true;
}

void TIPTCInfoList::CopyItemsFrom(const TIPTCInfoList* source) {
    if (source == nullptr)
        return;
    // Copying from itself changes nothing, the flag included.
    if (source != this) {
        items_ = source->items_;
        userChanged_ = source->userChanged_;
    }
}

std::vector<uint8_t> TIPTCInfoList::BuildBlock(bool withHeader) const {
    std::vector<uint8_t> out;
    if (items_.empty())
        return out;

    const auto isVersion = [](const Item& item) {
        return item.record == kIptcEnvelopeRecord && item.dataset == kIptcRecordVersionDataset;
    };
    if (withHeader) {
        out.assign(kHeaderLength, 0);
        std::memcpy(out.data(), kPhotoshopSignature, sizeof kPhotoshopSignature);
        // Offset 14 is right behind the signature and its zero byte, which sizeof counts; the name
        // and data size stay zero until the size is written below.
        std::memcpy(out.data() + 14, kIptcResource, sizeof kIptcResource);
    } else {
        // The block starts with the record version: the list's own when it has one.
        const auto own = std::find_if(items_.begin(), items_.end(), [&](const Item& item) {
            return isVersion(item) && item.bytes.size() == 2;
        });
        const uint8_t high = own != items_.end() ? static_cast<uint8_t>(own->bytes[0]) : 0x00;
        const uint8_t low = own != items_.end() ? static_cast<uint8_t>(own->bytes[1]) : 0x02;
        // A dataset of record 2, dataset 0, length 2, then the two version bytes; without a 2-byte
        // version item in the list they are 0x00 0x02.
        const uint8_t version[] = {kTagMarker, 0x02, 0x00, 0x00, 0x02, high, low};
        out.assign(version, version + sizeof version);
    }

    uint64_t dataSize = 0;
    for (const Item& item : items_) {
        if (item.bytes.empty())
            continue;
        // In the headerless form every version item is skipped, since the version was already
        // written first.
        if (!withHeader && isVersion(item))
            continue;
        const size_t length = item.bytes.size();
        out.push_back(kTagMarker);
        out.push_back(static_cast<uint8_t>(item.record));
        out.push_back(static_cast<uint8_t>(item.dataset));
        // For 10 bytes this writes 1C rr dd 00 0A and adds 15 to the data size; for 40000 bytes,
        // 1C rr dd 80 04 and the 4-byte length, adding 9 + 40000.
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
    // The block is padded to an even size; the pad byte is not counted in the header's data size.
    if (out.size() % 2 != 0)
        out.push_back(0);
    if (withHeader)
        PutBigEndian32(out, kDataSizeOffset, static_cast<uint32_t>(dataSize));
    return out;
}

bool TIPTCInfoList::ParseBlock(const uint8_t* block, size_t length) {
    // Clearing first leaves an empty list when nothing can be read.
    Clear();
    if (length == 0 || block == nullptr)
        return false;

    const ByteSpanReader in({block, length});
    const auto signature = in.Slice(0, kPhotoshopSignatureLength);
    // With the Photoshop signature the datasets are looked for behind the IPTC resource; otherwise
    // the block is taken as headerless and reading starts at the first marker run.
    int64_t p = signature && std::memcmp(signature->data(), kPhotoshopSignature,
                                         kPhotoshopSignatureLength) == 0
                    ? FindDatasetsOfResource(in)
                    : LastMarkerOfFirstRun(in, 0);

    bool read = false;
    // Reading stops at the first position that holds no marker, which includes the padding byte
    // and the block's end.
    while (in.U8(p) == kTagMarker) {
        // Record, dataset, two length bytes and at least one more byte must follow.
        if (!in.Contains(p, 6))
            break;
        const uint8_t record = *in.U8(p + 1);
        const uint8_t dataset = *in.U8(p + 2);
        uint64_t dataLength = 0;
        int64_t data = 0;
        // With the top bit set, the 4-byte big-endian length is read at p + 5 and the data starts
        // at p + 9, whatever the two length bytes hold.
        if ((*in.U8(p + 3) & 0x80) != 0) {
            const auto extended = in.U32(p + 5, false);
            if (!extended)
                break;
            dataLength = *extended;
            data = p + 9;
        } else {
            dataLength = *in.U16(p + 3, false);
            data = p + 5;
        }
        const auto bytes = in.Slice(data, dataLength);
        // A length running past the block's end stops the reading; the items read before it stay.
        if (!bytes)
            break;
        AddBytes(record, dataset, bytes->size(), bytes->data());
        p = data + static_cast<int64_t>(dataLength);
        read = true;
    }
    // Resets the flag that AddBytes set, so a freshly parsed list counts as unchanged, even when
    // no dataset was read.
    userChanged_ = false;
    return read;
}

}  // namespace kn
