#include "metadata/ExifPatch.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "metadata/ByteSpanReader.h"
#include "metadata/ExifBlock.h"
#include "metadata/ExifOrigin.h"
#include "metadata/ExifWriting.h"
#include "metadata/JpegMarkerList.h"
#include "metadata/TiffTagNames.h"
#include "metadata/TiffTypes.h"
#include "metadata/TiffWriter.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

namespace {

constexpr size_t kExifPrefixLength = 6;

using TRawBytes = std::array<uint8_t, 12>;

struct TRange {
    uint64_t Begin = 0;
    uint64_t End = 0;
};

// One entry as it lies in the structure: its numbers and its 12 bytes.
struct TRawEntry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint32_t Value = 0;
    TRawBytes Raw{};

    uint64_t DataSize() const { return uint64_t(TiffTypeSize(Type)) * Count; }
    // Where the value lies when the entry does not hold it.
    std::optional<TRange> Area() const {
        if (DataSize() <= 4) {
            return std::nullopt;
        }
        return TRange{Value, Value + DataSize()};
    }
};

struct TRawDirectory {
    uint64_t Offset = 0;
    std::vector<TRawEntry> Entries;
    uint32_t Next = 0;

    uint64_t Size() const { return 2 + 12 * uint64_t(Entries.size()) + 4; }
    const TRawEntry* Find(uint16_t tag) const {
        for (const TRawEntry& e : Entries) {
            if (e.Tag == tag) {
                return &e;
            }
        }
        return nullptr;
    }
};

// A directory that lies wholly inside the structure; a next link cut off by its end reads as 0.
std::optional<TRawDirectory> ReadDirectory(std::span<const uint8_t> bytes, uint64_t offset,
                                           bool le) {
    const ByteSpanReader in(bytes);
    const auto at = static_cast<int64_t>(offset);
    const auto count = in.U16(at, le);
    if (offset < 8 || !count || !in.Contains(at + 2, 12 * uint64_t{*count})) {
        return std::nullopt;
    }
    TRawDirectory dir;
    dir.Offset = offset;
    for (int64_t i = 0; i < *count; ++i) {
        const int64_t p = at + 2 + 12 * i;
        TRawEntry e;
        e.Tag = *in.U16(p, le);
        e.Type = *in.U16(p + 2, le);
        e.Count = *in.U32(p + 4, le);
        e.Value = *in.U32(p + 8, le);
        std::copy_n(bytes.begin() + p, 12, e.Raw.begin());
        dir.Entries.push_back(e);
    }
    dir.Next = in.U32(at + 2 + 12 * int64_t{*count}, le).value_or(0);
    return dir;
}

// The directory a pointer entry names, when the entry is there: nullopt inside the optional
// when it names nothing readable.
std::optional<std::optional<TRawDirectory>> SubDirectory(std::span<const uint8_t> bytes,
                                                         const TRawDirectory& parent, uint16_t tag,
                                                         bool le) {
    const TRawEntry* pointer = parent.Find(tag);
    if (pointer == nullptr || pointer->Value == 0) {
        return std::nullopt;
    }
    return ReadDirectory(bytes, pointer->Value, le);
}

void SwapElements(std::span<uint8_t> bytes, int elementSize) {
    if (elementSize < 2) {
        return;
    }
    for (size_t i = 0; i + elementSize <= bytes.size(); i += elementSize) {
        std::reverse(bytes.begin() + i, bytes.begin() + i + elementSize);
    }
}

bool Overlaps(const TRange& a, const TRange& b) {
    return a.Begin < b.End && b.Begin < a.End;
}

// The structure being patched, in its own byte order.
class TStructure {
public:
    TStructure(std::vector<uint8_t> bytes, bool le) : bytes_(std::move(bytes)), le_(le) {}

    std::vector<uint8_t>& Bytes() { return bytes_; }
    bool LittleEndian() const { return le_; }

    void PutU16(uint64_t at, uint16_t v) { Put(at, v, 2); }
    void PutU32(uint64_t at, uint32_t v) { Put(at, v, 4); }
    void Write(uint64_t at, std::span<const uint8_t> data) {
        if (bytes_.size() < at + data.size()) {
            bytes_.resize(at + data.size(), 0);
        }
        std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<ptrdiff_t>(at));
    }
    // Behind everything, at an even position.
    uint64_t Append(std::span<const uint8_t> data) {
        if (bytes_.size() & 1) {
            bytes_.push_back(0);
        }
        const uint64_t at = bytes_.size();
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return at;
    }
    TRawBytes EntryBytes(uint16_t tag, uint16_t type, uint32_t count,
                         std::span<const uint8_t, 4> field) const {
        TRawBytes raw{};
        Encode(raw.data(), tag, 2);
        Encode(raw.data() + 2, type, 2);
        Encode(raw.data() + 4, count, 4);
        std::copy(field.begin(), field.end(), raw.begin() + 8);
        return raw;
    }
    std::array<uint8_t, 4> Field(uint32_t value) const {
        std::array<uint8_t, 4> field{};
        Encode(field.data(), value, 4);
        return field;
    }
    uint64_t WriteDirectory(uint64_t at, const std::vector<TRawBytes>& entries, uint32_t next) {
        std::vector<uint8_t> dir(2 + 12 * entries.size() + 4);
        Encode(dir.data(), static_cast<uint32_t>(entries.size()), 2);
        for (size_t i = 0; i < entries.size(); ++i) {
            std::copy(entries[i].begin(), entries[i].end(), dir.begin() + 2 + 12 * i);
        }
        Encode(dir.data() + dir.size() - 4, next, 4);
        if (at == 0) {
            return Append(dir);
        }
        Write(at, dir);
        return at;
    }

private:
    void Encode(uint8_t* out, uint32_t v, int size) const {
        for (int i = 0; i < size; ++i) {
            out[i] = static_cast<uint8_t>(v >> (le_ ? 8 * i : 8 * (size - 1 - i)));
        }
    }
    void Put(uint64_t at, uint32_t v, int size) {
        uint8_t b[4];
        Encode(b, v, size);
        Write(at, {b, static_cast<size_t>(size)});
    }

    std::vector<uint8_t> bytes_;
    bool le_;
};

struct TOutEntry {
    uint16_t Tag = 0;
    TRawBytes Raw{};
};

// The state of one patch: the structure, what the loaded structure occupies (a value or a
// directory is rewritten in place only where nothing else lies) and what became unused.
class TPatcher {
public:
    TPatcher(TStructure& s, std::vector<TRange> occupied) : s_(s), occupied_(std::move(occupied)) {}

    // Nothing but the thing itself lies in these bytes (a damaged file may let values and
    // directories overlap).
    bool Exclusive(const TRange& area) const {
        int overlapping = 0;
        for (const TRange& r : occupied_) {
            overlapping += Overlaps(r, area) ? 1 : 0;
        }
        return overlapping == 1;
    }

    void Dead(const TRange& r) { dead_.push_back(r); }
    const std::vector<TRange>& DeadRanges() const { return dead_; }

    // An entry the writer built (little-endian, its value area in `scratch`) in the
    // structure's byte order; its value goes where `old` had its own when it fits there.
    TOutEntry Place(const TTIFFEntry& e, std::span<const uint8_t> scratch, const TRawEntry* old) {
        const uint64_t size = uint64_t(TiffTypeSize(e.Type)) * e.Count;
        std::vector<uint8_t> data;
        if (size <= 4) {
            for (int i = 0; i < 4; ++i) {
                data.push_back(static_cast<uint8_t>(e.Value >> (8 * i)));
            }
        } else {
            const ByteSpanReader in(scratch);
            const std::span<const uint8_t> held = in.Available(e.Value, size);
            data.assign(held.begin(), held.end());
            data.resize(size, 0);
        }
        if (!s_.LittleEndian()) {
            SwapElements(data, TiffTypeElementSize(e.Type));
        }
        std::array<uint8_t, 4> field{};
        if (size <= 4) {
            std::copy_n(data.begin(), 4, field.begin());
        } else {
            field = s_.Field(static_cast<uint32_t>(PlaceValue(data, old)));
        }
        return {e.Tag, s_.EntryBytes(e.Tag, e.Type, e.Count, field)};
    }

private:
    uint64_t PlaceValue(const std::vector<uint8_t>& data, const TRawEntry* old) {
        const std::optional<TRange> area = old ? old->Area() : std::nullopt;
        // Rewritten in place only where the old value lay alone (a damaged file may let values
        // and directories overlap).
        if (area && data.size() <= area->End - area->Begin && area->End <= s_.Bytes().size() &&
            Exclusive(*area)) {
            s_.Write(area->Begin, data);
            Dead({area->Begin + data.size(), area->End});
            return area->Begin;
        }
        return s_.Append(data);
    }
    TStructure& s_;
    std::vector<TRange> occupied_;
    std::vector<TRange> dead_;
};

// The (directory, tag) pairs whose entries the changed parts replace.
std::set<std::pair<TExifDirectory, uint16_t>> ReplacedTags(const std::vector<bool>& changed) {
    std::set<std::pair<TExifDirectory, uint16_t>> tags;
    for (size_t i = 0; i < kExifFields.size(); ++i) {
        if (!changed[i]) {
            continue;
        }
        const TExifField& field = kExifFields[i];
        tags.insert({field.Directory, field.Tag});
        // The writer holds the resolutions per inch: a new one needs its unit too, and the
        // other resolution in the same unit.
        const TExifField& x = ExifFieldOf<&TImageParams::XResolution>();
        const TExifField& y = ExifFieldOf<&TImageParams::YResolution>();
        if (&field == &x || &field == &y) {
            for (const TExifField* f : {&x, &y, &ExifFieldOf<&TImageParams::ResolutionUnit>()}) {
                tags.insert({f->Directory, f->Tag});
            }
        }
    }
    if (changed[kExifOrientationPart]) {
        tags.insert({TExifDirectory::Ifd0, kTiffTagOrientation});
    }
    return tags;
}

// Value areas and directories that the structure points at.
// The bytes the reader takes for an entry: its value area, and for the fields it reads as
// fractions or as a maker note, the bytes at the value field whatever the entry's type says.
std::optional<TRange> ReadSpan(const TRawEntry& e, std::optional<TExifDirectory> which) {
    uint64_t size = e.DataSize() > 4 ? e.DataSize() : 0;
    if (which && size == 0) {
        for (const TExifField& field : kExifFields) {
            if (field.Directory != *which || field.Tag != e.Tag) {
                continue;
            }
            if (field.Kind == TExifFieldKind::Real) {
                size = std::max<uint64_t>(size, 8 * uint64_t(field.Count));
            } else if (field.Kind == TExifFieldKind::MakerNote) {
                size = std::max<uint64_t>(size, e.Count);
            }
        }
    }
    if (size == 0) {
        return std::nullopt;
    }
    return TRange{e.Value, e.Value + size};
}

void AddLiveRanges(const TRawDirectory& dir, std::vector<TRange>& live,
                   std::optional<TExifDirectory> which = std::nullopt) {
    live.push_back({dir.Offset, dir.Offset + dir.Size()});
    for (const TRawEntry& e : dir.Entries) {
        if (const auto span = ReadSpan(e, which)) {
            live.push_back(*span);
        }
    }
    // The data of a thumbnail: its JPEG or its strips.
    const TRawEntry* jpeg = dir.Find(kTiffTagJpegInterchangeFormat);
    const TRawEntry* length = dir.Find(kTiffTagJpegInterchangeFormatLength);
    if (jpeg && length) {
        live.push_back({jpeg->Value, uint64_t{jpeg->Value} + length->Value});
    }
}

void AddStripRanges(std::span<const uint8_t> bytes, const TRawDirectory& dir, bool le,
                    std::vector<TRange>& ranges) {
    const TRawEntry* offsets = dir.Find(kTiffTagStripOffsets);
    const TRawEntry* counts = dir.Find(kTiffTagStripByteCounts);
    if (!offsets || !counts || offsets->Count != counts->Count || offsets->Count > 4096) {
        return;
    }
    const ByteSpanReader in(bytes);
    const auto item = [&](const TRawEntry& e, uint32_t i) -> std::optional<uint32_t> {
        if (e.Count == 1) {
            return e.Type == kTiffShort ? (le ? e.Value & 0xFFFF : e.Value >> 16) : e.Value;
        }
        if (e.Type == kTiffShort) {
            if (e.Count == 2) {
                const uint32_t half = (i == 0) == le ? e.Value & 0xFFFF : e.Value >> 16;
                return half;
            }
            const auto v = in.U16(int64_t{e.Value} + 2 * int64_t{i}, le);
            return v ? std::optional<uint32_t>(*v) : std::nullopt;
        }
        return in.U32(int64_t{e.Value} + 4 * int64_t{i}, le);
    };
    for (uint32_t i = 0; i < offsets->Count; ++i) {
        const auto at = item(*offsets, i);
        const auto count = item(*counts, i);
        if (at && count) {
            ranges.push_back({*at, uint64_t{*at} + *count});
        }
    }
}

// The structure's directories as they stand.
struct TLoaded {
    TRawDirectory Ifd0;
    std::optional<TRawDirectory> Exif;
    std::optional<TRawDirectory> Gps;
    std::optional<TRawDirectory> Interop;
    std::optional<TRawDirectory> Ifd1;
};

std::optional<TLoaded> Load(std::span<const uint8_t> bytes, bool le) {
    const ByteSpanReader in(bytes);
    const auto first = in.U32(4, le);
    if (!first) {
        return std::nullopt;
    }
    auto ifd0 = ReadDirectory(bytes, *first, le);
    // An empty IFD0 ends the reader's walk: it read no field from this structure.
    if (!ifd0 || ifd0->Entries.empty()) {
        return std::nullopt;
    }
    TLoaded loaded{*ifd0, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    if (auto exif = SubDirectory(bytes, loaded.Ifd0, kTiffTagExifIfd, le)) {
        if (!*exif) {
            return std::nullopt;
        }
        loaded.Exif = *exif;
        if (auto interop = SubDirectory(bytes, *loaded.Exif, kTiffTagInteropIfd, le)) {
            loaded.Interop = *interop;
        }
    }
    if (auto gps = SubDirectory(bytes, loaded.Ifd0, kTiffTagGpsIfd, le)) {
        if (!*gps) {
            return std::nullopt;
        }
        loaded.Gps = *gps;
    }
    if (loaded.Ifd0.Next != 0 && loaded.Ifd0.Next != loaded.Ifd0.Offset) {
        loaded.Ifd1 = ReadDirectory(bytes, loaded.Ifd0.Next, le);
    }
    return loaded;
}

// The bytes the structure takes: its header, directories, values and thumbnail data, each value
// with the bytes the reader takes for it even where its type does not call for them.
std::vector<TRange> LiveRanges(std::span<const uint8_t> bytes, bool le) {
    std::vector<TRange> live{{0, 8}};
    const std::optional<TLoaded> loaded = Load(bytes, le);
    if (!loaded) {
        return live;
    }
    if (loaded->Exif) {
        AddLiveRanges(*loaded->Exif, live, TExifDirectory::Exif);
    }
    if (loaded->Gps) {
        AddLiveRanges(*loaded->Gps, live, TExifDirectory::Gps);
    }
    for (const auto* dir : {&loaded->Interop, &loaded->Ifd1}) {
        if (*dir) {
            AddLiveRanges(**dir, live);
        }
    }
    AddLiveRanges(loaded->Ifd0, live, TExifDirectory::Ifd0);
    if (loaded->Ifd1) {
        AddStripRanges(bytes, *loaded->Ifd1, le, live);
    }
    return live;
}

// A structure as a sound writer lays it out: tags in ascending order in each directory, and
// directories and values apart from one another inside the structure. Only such a structure is
// patched; anything else is built afresh, since the reader's view of a damaged one (duplicate
// tags, values read out of the header or a directory) could shift under a patch.
bool Sound(const TLoaded& loaded, uint64_t size) {
    std::vector<TRange> directories{{0, 8}};
    std::vector<TRange> values;
    for (const TRawDirectory* dir :
         {&loaded.Ifd0, loaded.Exif ? &*loaded.Exif : nullptr, loaded.Gps ? &*loaded.Gps : nullptr,
          loaded.Interop ? &*loaded.Interop : nullptr, loaded.Ifd1 ? &*loaded.Ifd1 : nullptr}) {
        if (dir == nullptr) {
            continue;
        }
        for (size_t i = 1; i < dir->Entries.size(); ++i) {
            if (dir->Entries[i - 1].Tag >= dir->Entries[i].Tag) {
                return false;
            }
        }
        directories.push_back({dir->Offset, dir->Offset + dir->Size()});
        for (const TRawEntry& e : dir->Entries) {
            // Values past the end are not there to be read; values may share their bytes.
            if (const auto area = e.Area(); area && area->Begin < size) {
                values.push_back({area->Begin, std::min(area->End, size)});
            }
        }
    }
    for (size_t i = 0; i < directories.size(); ++i) {
        for (size_t j = 0; j < directories.size(); ++j) {
            if (i != j && Overlaps(directories[i], directories[j])) {
                return false;
            }
        }
        for (const TRange& v : values) {
            if (Overlaps(directories[i], v)) {
                return false;
            }
        }
    }
    return true;
}

// The directory's entries with those of the replaced tags taken from the writer's list.
std::vector<TOutEntry> Rebuild(TExifDirectory which, const TRawDirectory* loaded,
                               const TTiffEntryList& built, std::span<const uint8_t> scratch,
                               const std::set<std::pair<TExifDirectory, uint16_t>>& replaced,
                               TPatcher& patcher) {
    std::vector<TOutEntry> out;
    const auto isReplaced = [&](uint16_t tag) { return replaced.count({which, tag}) > 0; };
    if (loaded) {
        for (const TRawEntry& e : loaded->Entries) {
            if (!isReplaced(e.Tag)) {
                out.push_back({e.Tag, e.Raw});
            }
        }
    }
    for (const TTIFFEntry& e : built) {
        if (isReplaced(e.Tag)) {
            out.push_back(patcher.Place(e, scratch, loaded ? loaded->Find(e.Tag) : nullptr));
        }
    }
    // Values of replaced entries that went elsewhere, or nowhere, are no longer needed.
    if (loaded) {
        for (const TRawEntry& e : loaded->Entries) {
            if (isReplaced(e.Tag)) {
                if (const auto area = e.Area()) {
                    patcher.Dead(*area);
                }
            }
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TOutEntry& a, const TOutEntry& b) { return a.Tag < b.Tag; });
    return out;
}

// Writes the entries where the loaded directory stood when they fit there, else behind the
// structure. Returns the directory's offset.
uint64_t PlaceDirectory(TStructure& s, TPatcher& patcher, const std::vector<TOutEntry>& entries,
                        const TRawDirectory* loaded, uint32_t next) {
    std::vector<TRawBytes> raw;
    for (const TOutEntry& e : entries) {
        raw.push_back(e.Raw);
    }
    if (loaded && entries.size() <= loaded->Entries.size() &&
        patcher.Exclusive({loaded->Offset, loaded->Offset + loaded->Size()})) {
        s.WriteDirectory(loaded->Offset, raw, next);
        patcher.Dead({loaded->Offset + 2 + 12 * uint64_t(entries.size()) + 4,
                      loaded->Offset + loaded->Size()});
        return loaded->Offset;
    }
    if (loaded) {
        patcher.Dead({loaded->Offset, loaded->Offset + loaded->Size()});
    }
    return s.WriteDirectory(0, raw, next);
}

// Sets the pointer entry `tag` to `offset`, adds it as a LONG when it is missing, removes it
// when the offset is 0.
void SetPointer(TStructure& s, std::vector<TOutEntry>& entries, uint16_t tag, uint64_t offset) {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [tag](const TOutEntry& e) { return e.Tag == tag; });
    if (offset == 0) {
        if (it != entries.end()) {
            entries.erase(it);
        }
        return;
    }
    const std::array<uint8_t, 4> field = s.Field(static_cast<uint32_t>(offset));
    if (it != entries.end()) {
        std::copy(field.begin(), field.end(), it->Raw.begin() + 8);
        return;
    }
    entries.push_back({tag, s.EntryBytes(tag, kTiffLong, 1, field)});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TOutEntry& a, const TOutEntry& b) { return a.Tag < b.Tag; });
}

// A new IFD1 for the thumbnail, as the writer lays it out, behind the structure; 0 when the
// thumbnail cannot be encoded.
uint64_t AppendThumbnail(TStructure& s, TPatcher& patcher, const TImageBitmap& thumbnail,
                         uint32_t next) {
    TMemoryStream scratch;
    TImageParams params(nullptr);
    params.TiffCompression = 6;
    params.SetDpiX(kExifThumbnailDpi);
    params.SetDpiY(kExifThumbnailDpi);
    TProgressRecord progress;
    EncodeTiffStream(scratch, &thumbnail, params, progress);
    if (progress.Aborting) {
        return 0;
    }
    const std::span<const uint8_t> bytes = scratch.Bytes();
    const ByteSpanReader in(bytes);
    const std::optional<TRawDirectory> dir =
        ReadDirectory(bytes, in.U32(4, true).value_or(0), true);
    if (!dir) {
        return 0;
    }
    const TRawEntry* jpeg = dir->Find(kTiffTagJpegInterchangeFormat);
    const TRawEntry* length = dir->Find(kTiffTagJpegInterchangeFormatLength);
    const auto data = jpeg && length ? in.Slice(jpeg->Value, length->Value) : std::nullopt;
    if (!data) {
        return 0;
    }
    const uint64_t at = s.Append(*data);
    std::vector<TOutEntry> entries;
    for (const TRawEntry& e : dir->Entries) {
        TTIFFEntry entry{e.Tag, e.Type, e.Count, e.Value};
        if (e.Tag == kTiffTagJpegInterchangeFormat || e.Tag == kTiffTagStripOffsets) {
            entry.Value = static_cast<uint32_t>(at + (e.Value - jpeg->Value));
        }
        entries.push_back(patcher.Place(entry, bytes, nullptr));
    }
    return PlaceDirectory(s, patcher, entries, nullptr, next);
}

// Everything an IFD1 held: its directory, its values and its picture.
void ThumbnailRanges(std::span<const uint8_t> bytes, const TRawDirectory& ifd1, bool le,
                     std::vector<TRange>& ranges) {
    AddLiveRanges(ifd1, ranges);
    AddStripRanges(bytes, ifd1, le, ranges);
}

// exiftool reads the directory that follows IFD0 (IFD1) within no more bytes than lie from IFD0
// to the end of the structure, and calls it short otherwise: IFD0 moved to the end is followed by
// enough zero bytes for IFD1 to be read whole.
void KeepRoomForTheNextDirectory(TStructure& s, uint64_t ifd0Offset, uint64_t ifd1Offset) {
    std::vector<uint8_t>& bytes = s.Bytes();
    if (ifd1Offset == 0 || ifd1Offset + 2 > bytes.size()) {
        return;
    }
    const ByteSpanReader in(bytes);
    const uint64_t ifd1Size =
        2 + 12 * uint64_t{in.U16(static_cast<int64_t>(ifd1Offset), s.LittleEndian()).value_or(0)} +
        4;
    const uint64_t room = bytes.size() - ifd0Offset;
    if (room < ifd1Size && bytes.size() + (ifd1Size - room) <= kMaxSegmentPayload) {
        bytes.resize(bytes.size() + (ifd1Size - room), 0);
    }
}

}  // namespace

bool PatchExifBlock(TImageParams& record, const std::vector<bool>& changed,
                    std::vector<uint8_t>& tiff) {
    if (!record.ExifOrigin || record.ExifOrigin->Made || changed.size() != kExifPartCount) {
        return false;
    }
    const std::vector<uint8_t>& payload = record.ExifOrigin->Payload;
    if (payload.size() < kExifPrefixLength + 8) {
        return false;
    }
    const std::span<const uint8_t> loadedBytes =
        std::span<const uint8_t>(payload).subspan(kExifPrefixLength);
    const bool le = loadedBytes[0] == 'I' && loadedBytes[1] == 'I';
    if (!le && !(loadedBytes[0] == 'M' && loadedBytes[1] == 'M')) {
        return false;
    }
    const std::optional<TLoaded> loaded = Load(loadedBytes, le);
    if (!loaded) {
        return false;
    }

    auto replaced = ReplacedTags(changed);
    const auto touches = [&replaced](TExifDirectory which) {
        return std::any_of(replaced.begin(), replaced.end(),
                           [which](const auto& r) { return r.first == which; });
    };
    // A block without an EXIF directory that gets one: the new directory holds what EXIF
    // requires of it beside the changed values, as a block made anew would.
    TImageParams completed;
    TImageParams* source = &record;
    if (!loaded->Exif && touches(TExifDirectory::Exif)) {
        completed.CopyAllFrom(record);
        GiveNewExif(completed, record.FileWidth > 0 ? record.FileWidth : record.Width,
                    record.FileHeight > 0 ? record.FileHeight : record.Height);
        source = &completed;
        for (const uint16_t tag : kRequiredJpegExifTags) {
            replaced.insert({TExifDirectory::Exif, tag});
        }
    }
    TMemoryStream scratch;
    scratch.Write(std::array<uint8_t, 8>{});
    const TExifEntryLists built = CollectExifEntries(scratch, *source, true);
    const std::span<const uint8_t> scratchBytes = scratch.Bytes();

    TStructure s(std::vector<uint8_t>(loadedBytes.begin(), loadedBytes.end()), le);
    const std::vector<TRange> occupied = LiveRanges(loadedBytes, le);
    if (!Sound(*loaded, loadedBytes.size())) {
        return false;
    }
    TPatcher patcher(s, occupied);
    // A damaged entry may take the header's bytes for its value; then IFD0 must stay put.
    const bool headerIsRead =
        std::any_of(occupied.begin() + 1, occupied.end(), [](const TRange& r) {
            return Overlaps(r, {4, 8});
        });
    // Nor may what is added behind the structure land where a damaged entry reads past its end.
    const TRange behind{loadedBytes.size(), kMaxSegmentPayload};
    if (std::any_of(occupied.begin(), occupied.end(),
                    [&behind](const TRange& r) { return Overlaps(r, behind); })) {
        return false;
    }

    const TRawEntry* exifPointer = loaded->Ifd0.Find(kTiffTagExifIfd);
    uint64_t exifOffset = exifPointer ? exifPointer->Value : 0;
    if (touches(TExifDirectory::Exif)) {
        const TRawDirectory* dir = loaded->Exif ? &*loaded->Exif : nullptr;
        const std::vector<TOutEntry> entries =
            Rebuild(TExifDirectory::Exif, dir, built.Exif, scratchBytes, replaced, patcher);
        exifOffset = PlaceDirectory(s, patcher, entries, dir, dir ? dir->Next : 0);
    }

    const TRawEntry* gpsPointer = loaded->Ifd0.Find(kTiffTagGpsIfd);
    uint64_t gpsOffset = gpsPointer ? gpsPointer->Value : 0;
    if (touches(TExifDirectory::Gps)) {
        const TRawDirectory* dir = loaded->Gps ? &*loaded->Gps : nullptr;
        const std::vector<TOutEntry> entries =
            Rebuild(TExifDirectory::Gps, dir, built.Gps, scratchBytes, replaced, patcher);
        if (entries.empty()) {
            // No GPS field is left: no directory either.
            if (dir) {
                patcher.Dead({dir->Offset, dir->Offset + dir->Size()});
            }
            gpsOffset = 0;
        } else {
            gpsOffset = PlaceDirectory(s, patcher, entries, dir, dir ? dir->Next : 0);
        }
    }

    uint64_t ifd1Offset = loaded->Ifd0.Next;
    if (changed[kExifThumbnailPart]) {
        if (loaded->Ifd1) {
            std::vector<TRange> old;
            ThumbnailRanges(loadedBytes, *loaded->Ifd1, le, old);
            for (const TRange& r : old) {
                patcher.Dead(r);
            }
        }
        const TImageBitmap* thumbnail = record.ExifThumbnail.get();
        const uint32_t next = loaded->Ifd1 ? loaded->Ifd1->Next : 0;
        ifd1Offset =
            thumbnail && !thumbnail->Empty() ? AppendThumbnail(s, patcher, *thumbnail, next) : 0;
    }

    std::vector<TOutEntry> ifd0 =
        Rebuild(TExifDirectory::Ifd0, &loaded->Ifd0, built.Ifd0, scratchBytes, replaced, patcher);
    if (exifOffset != 0) {
        SetPointer(s, ifd0, kTiffTagExifIfd, exifOffset);
    }
    SetPointer(s, ifd0, kTiffTagGpsIfd, gpsOffset);
    const uint64_t ifd0Offset =
        PlaceDirectory(s, patcher, ifd0, &loaded->Ifd0, static_cast<uint32_t>(ifd1Offset));
    if (ifd0Offset != loaded->Ifd0.Offset) {
        if (headerIsRead) {
            return false;
        }
        s.PutU32(4, static_cast<uint32_t>(ifd0Offset));
        KeepRoomForTheNextDirectory(s, ifd0Offset, ifd1Offset);
    }

    // Zero what nothing points at any more.
    std::vector<uint8_t>& bytes = s.Bytes();
    std::vector<bool> live(bytes.size(), false);
    for (const TRange& r : LiveRanges(bytes, le)) {
        for (uint64_t i = r.Begin; i < r.End && i < bytes.size(); ++i) {
            live[i] = true;
        }
    }
    for (const TRange& r : patcher.DeadRanges()) {
        for (uint64_t i = r.Begin; i < r.End && i < bytes.size(); ++i) {
            if (!live[i]) {
                bytes[i] = 0;
            }
        }
    }
    tiff = std::move(bytes);
    return true;
}

}  // namespace kn
