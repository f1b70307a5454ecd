#include "metadata/JpegMetadataUnchanged.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "metadata/ByteSpanReader.h"
#include "metadata/ExifOrigin.h"
#include "metadata/PhotoshopResources.h"
#include "metadata/XmpBlock.h"
#include "platform/probe/JpegMarkers.h"

namespace kn {

namespace {

struct TFileSegment {
    uint8_t Marker = 0;
    std::span<const uint8_t> Payload;
};

// The segments the JPEG reader keeps in the marker list, in file order: every APPn and COM
// segment before the first scan but a JFIF APP0 standing first among the APP0 segments. Empty
// when the walk cannot reach the first scan.
std::optional<std::vector<TFileSegment>> KeptSegmentsOf(std::span<const uint8_t> jpeg) {
    const ByteSpanReader in(jpeg);
    const std::optional<int64_t> start = FindJpegStart(in);
    if (!start) {
        return std::nullopt;
    }
    std::vector<TFileSegment> kept;
    bool firstApp0 = true;
    bool reachedScan = false;
    ForEachJpegSegment(in, *start + 2, [&](const TJpegMarker& m) -> std::optional<int64_t> {
        if (!m.Code) {
            return std::nullopt;
        }
        const uint8_t marker = *m.Code;
        if (IsJpegStandaloneMarker(marker)) {
            return m.End();
        }
        if (!m.Length || *m.Length < 2 || !m.Fits) {
            return std::nullopt;
        }
        if (marker == kJpegSos) {
            reachedScan = true;
            return std::nullopt;
        }
        const std::span<const uint8_t> payload = *in.Slice(m.PayloadPosition(), *m.Length - 2u);
        const bool keptSegment = (marker >= kMarkerApp0 && marker <= 0xEF) || marker == kMarkerCom;
        if (marker == kMarkerApp0 && firstApp0) {
            firstApp0 = false;
            if (IsJfifBlock(payload.data(), payload.size())) {
                return m.End();
            }
        }
        if (keptSegment) {
            kept.push_back({marker, payload});
        }
        return m.End();
    });
    if (!reachedScan) {
        return std::nullopt;
    }
    return kept;
}

bool SamePayload(std::span<const uint8_t> a, const uint8_t* b, size_t length) {
    return a.size() == length && (length == 0 || std::equal(a.begin(), a.end(), b));
}

bool MarkerListIsTheFiles(const TJpegMarkerList& list, const std::vector<TFileSegment>& file) {
    if (list.Count() != static_cast<int32_t>(file.size())) {
        return false;
    }
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TFileSegment& segment = file[static_cast<size_t>(i)];
        if (list.MarkerTypeOf(i) != segment.Marker ||
            !SamePayload(segment.Payload, list.DataOf(i), list.LengthOf(i))) {
            return false;
        }
    }
    return true;
}

bool ExifUnchanged(const TImageParams& record, const std::vector<TFileSegment>& file) {
    if (!record.HasExif) {
        return !record.ExifOrigin;
    }
    if (!record.ExifOrigin) {
        return false;  // EXIF given to the image since, not read from it
    }
    if (record.ExifOrigin->Made) {
        // Made for a file that holds no EXIF block, and not edited since: a save leaves it out.
        const bool fileHasExif = std::any_of(file.begin(), file.end(), [](const TFileSegment& s) {
            return s.Marker == kMarkerApp1 && IsExifBlock(s.Payload.data(), s.Payload.size());
        });
        return !fileHasExif && MadeExifUnedited(record);
    }
    const std::vector<uint8_t>& origin = record.ExifOrigin->Payload;
    const bool fromThisFile = std::any_of(file.begin(), file.end(), [&](const TFileSegment& s) {
        return s.Marker == kMarkerApp1 && SamePayload(s.Payload, origin.data(), origin.size());
    });
    if (!fromThisFile) {
        return false;
    }
    const std::vector<bool> changed = ChangedExifParts(record);
    return std::none_of(changed.begin(), changed.end(), [](bool c) { return c; });
}

// The list's flag is set by every change and by the reset before a load; only a parse clears
// it. An empty list whose flag is set is still the file's when the file holds no IPTC data: no
// APP13 segment has datasets the list could have been read from, nor an IPTC resource or an IPTC
// digest that the writer would take away.
bool IptcUnchanged(const TImageParams& record, const std::vector<TFileSegment>& file) {
    if (!record.IptcInfo.UserChanged()) {
        return true;
    }
    if (record.IptcInfo.Count() > 0) {
        return false;
    }
    for (const TFileSegment& s : file) {
        if (s.Marker != kMarkerApp13) {
            continue;
        }
        TIPTCInfoList datasets;
        if (datasets.ParseBlock(s.Payload.data(), s.Payload.size())) {
            return false;
        }
        const std::optional<TPhotoshopBlock> block = ParsePhotoshopBlock(s.Payload);
        if (block && std::any_of(block->Resources.begin(), block->Resources.end(),
                                 [](const TPhotoshopResource& r) {
                                     return r.Id == kIptcResource || r.Id == kIptcDigestResource;
                                 })) {
            return false;
        }
    }
    return true;
}

bool XmpUnchanged(const TImageParams& record, const std::vector<TFileSegment>& file) {
    for (const TFileSegment& s : file) {
        if (s.Marker != kMarkerApp1) {
            continue;
        }
        if (const std::optional<size_t> start = IsXmpBlock(s.Payload.data(), s.Payload.size())) {
            const std::span<const uint8_t> packet = s.Payload.subspan(*start);
            return std::string_view(reinterpret_cast<const char*>(packet.data()), packet.size()) ==
                   record.XmpPacket;
        }
    }
    return record.XmpPacket.empty();
}

}  // namespace

bool JpegMetadataUnchanged(const TImageParams& record, std::span<const uint8_t> jpeg) {
    if (record.DpiAsLoaded != std::array<int32_t, 2>{record.DpiX, record.DpiY}) {
        return false;
    }
    const std::optional<std::vector<TFileSegment>> file = KeptSegmentsOf(jpeg);
    return file && MarkerListIsTheFiles(record.MarkerList, *file) && IptcUnchanged(record, *file) &&
           ExifUnchanged(record, *file) && XmpUnchanged(record, *file);
}

}  // namespace kn
