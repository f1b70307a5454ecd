#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kn {

// Record 2, dataset 0: the record version, which a block without header starts with.
inline constexpr int32_t kIptcEnvelopeRecord = 2;
inline constexpr int32_t kIptcRecordVersionDataset = 0;

// The numbers of one IPTC item.
struct TIPTCItemInfo {
    int32_t Record = 0;
    int32_t Dataset = 0;
    int32_t Length = 0;
};

// The IPTC datasets of one image: items of a record number, a dataset number and the dataset's
// bytes, in the order they were added; a pair may occur any number of times (keywords). The
// bytes are kept as they are, with no character-set conversion.
//
// The user-changed flag tells the JPEG writer whether the stored APP13 segment can be written
// back as it was: every change sets it, only a successful parse clears it, and a copy of the
// list carries it over.
class TIPTCInfoList {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }

    // The item's bytes (zero bytes included); empty for an index out of range.
    std::string TextOf(int32_t index) const;
    // These raise kn::Error for an index out of range.
    int32_t RecordOf(int32_t index) const;
    int32_t DatasetOf(int32_t index) const;
    TIPTCItemInfo InfoOf(int32_t index) const;

    // The lowest index of an item with both numbers, or -1.
    int32_t FindItem(int32_t record, int32_t dataset) const;

    int32_t AddText(int32_t record, int32_t dataset, std::string_view text);
    int32_t AddBytes(int32_t record, int32_t dataset, size_t length, const uint8_t* bytes);
    void Clear();

    // Makes the items of one dataset hold `values` and leaves every other item, its bytes and
    // its place, as it is: the first value takes the place of the dataset's first item, the
    // others follow it, the dataset's later items go. A dataset the list did not have is
    // appended; no values removes it.
    void ReplaceDataset(int32_t record, int32_t dataset, const std::vector<std::string>& values);
    // Replaces the bytes of one item; raises kn::Error for an index out of range.
    void SetBytesOf(int32_t index, std::string_view bytes);
    // Inserts an item before `index` (at the end for Count()).
    void InsertText(int32_t index, int32_t record, int32_t dataset, std::string_view text);
    // Makes this list a copy of `source`, its user-changed flag included, so that a copy of an
    // unedited list still writes its segment back as it was; nothing happens without a source.
    void CopyItemsFrom(const TIPTCInfoList* source);

    bool UserChanged() const { return userChanged_; }

    // The block of the items: behind the 26-byte "Photoshop 3.0" / "8BIM" 0x0404 header (the
    // payload of an APP13 segment), the items in their order, a record version among them in
    // its place; or (TIFF tag 33723) starting with the record version, the list's own or 2,
    // followed by the other items. Empty when the list is. Empty items are not written.
    std::vector<uint8_t> BuildBlock(bool withHeader) const;

    // Replaces the items by the datasets of a block of either form. True when at least one
    // item was read; a damaged dataset ends the reading and keeps the items before it.
    bool ParseBlock(const uint8_t* block, size_t length);

private:
    struct Item {
        int32_t record = 0;
        int32_t dataset = 0;
        std::string bytes;
    };

    const Item& At(int32_t index) const;

    std::vector<Item> items_;
    bool userChanged_ = false;
};

}  // namespace kn
