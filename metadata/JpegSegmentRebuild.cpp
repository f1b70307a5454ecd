/*
 * Brings the record's marker list in line with the record before a JPEG save: the Photoshop
 * resolution resource, the IPTC resource of the Photoshop APP13, the EXIF APP1 and the XMP APP1
 * are rebuilt from the record's fields. RebuildJpegSegments runs these in that order, and
 * CheckSegmentLengths then refuses a list holding a payload too long for one segment.
 * IptcSegmentPayloadLength builds the IPTC segment without changing the list, to tell its size
 * beforehand.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "metadata/ExifBlock.h"
#include "metadata/ExifOrigin.h"
#include "metadata/JpegWriter.h"
#include "metadata/PhotoshopResources.h"
#include "metadata/XmpBlock.h"
#include "platform/base/Error.h"

namespace kn {

namespace {

std::span<const uint8_t> PayloadOf(const TJpegMarkerList& list, int32_t index) {
    return {list.DataOf(index), list.LengthOf(index)};
}

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

// The first APP13 segment that is a Photoshop resource block, or -1.
int32_t FindPhotoshopSegment(const TJpegMarkerList& list) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (list.MarkerTypeOf(i) == kMarkerApp13 && ParsePhotoshopBlock(PayloadOf(list, i))) {
            return i;
        }
    }
    return -1;
}

// The first Photoshop APP13 as the IPTC list makes it: the IPTC resource in place of its old
// one, the other resources kept, a digest of the old IPTC data dropped. `Index` is the segment's
// place in the list (-1: a new segment), `Remove` says the segment goes (nothing is left in it).
struct TIptcSegment {
    int32_t Index = -1;
    std::vector<uint8_t> Payload;
    bool Remove = false;
};

TIptcSegment BuildIptcSegment(const TJpegMarkerList& list, const TIPTCInfoList& iptcList) {
    TIptcSegment out;
    // The block is built with its Photoshop header; only what follows the header is the IPTC
    // resource, empty when nothing follows.
    std::vector<uint8_t> built = iptcList.BuildBlock(true);
    const std::span<const uint8_t> iptc =
        built.size() > kPhotoshopHeaderLength
            ? std::span<const uint8_t>(built).subspan(kPhotoshopHeaderLength)
            : std::span<const uint8_t>();

    out.Index = FindPhotoshopSegment(list);
    if (out.Index < 0) {
        // No Photoshop APP13 yet: the whole built block, header included, becomes a new segment.
        out.Payload = std::move(built);
        return out;
    }
    const std::span<const uint8_t> old = PayloadOf(list, out.Index);
    // FindPhotoshopSegment returned this index only because the payload parsed, so the optional
    // holds a value.
    const TPhotoshopBlock block = *ParsePhotoshopBlock(old);
    std::vector<uint8_t>& payload = out.Payload;
    payload.assign(old.begin(), old.begin() + kPhotoshopHeaderLength);
    bool placed = false;
    bool kept = false;
    // Resources are copied by byte range in file order; the first IPTC resource is swapped for the
    // new one and later IPTC resources are dropped.
    for (const TPhotoshopResource& r : block.Resources) {
        if (r.Id == kIptcResource) {
            if (!placed) {
                payload.insert(payload.end(), iptc.begin(), iptc.end());
                placed = true;
            }
            continue;
        }
        if (r.Id == kIptcDigestResource) {
            continue;
        }
        payload.insert(payload.end(), old.begin() + r.Offset, old.begin() + r.Offset + r.Length);
        kept = true;
    }
    // With no earlier IPTC resource, the new one goes after all kept resources.
    if (!placed) {
        payload.insert(payload.end(), iptc.begin(), iptc.end());
    }
    // Bytes after the last resource are copied unchanged.
    const bool tail = block.TailOffset < old.size();
    payload.insert(payload.end(), old.begin() + block.TailOffset, old.end());
    // The segment goes only when it would hold just the header: no IPTC, no other resource and no
    // tail.
    out.Remove = iptc.empty() && !kept && !tail;
    return out;
}

void RebuildIptc(TImageParams& params) {
    TJpegMarkerList& list = params.MarkerList;
    const TIptcSegment segment = BuildIptcSegment(list, params.IptcInfo);
    if (segment.Index < 0) {
        // An empty built block adds nothing.
        if (!segment.Payload.empty()) {
            list.AppendSegment(kMarkerApp13, segment.Payload.data(), segment.Payload.size());
        }
    } else if (segment.Remove) {
        list.RemoveSegment(segment.Index);
    } else {
        list.ReplaceMarker(segment.Index, kMarkerApp13, segment.Payload.data(),
                           segment.Payload.size());
    }
}

void RebuildExif(TImageParams& params) {
    std::vector<uint8_t> block;
    if (!BuildExifBlock(params, block, true)) {
        throw Error("The EXIF data is too large for a JPEG segment even without its thumbnail");
    }
    TJpegMarkerList& list = params.MarkerList;
    // Backwards, so a removal does not shift segments still to be checked; every EXIF APP1 goes
    // and the new block is appended at the end of the list.
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        if (list.MarkerTypeOf(i) == kMarkerApp1 && IsExifBlock(list.DataOf(i), list.LengthOf(i))) {
            list.RemoveSegment(i);
        }
    }
    list.AppendSegment(kMarkerApp1, block.data(), block.size());
}

void RebuildXmp(TImageParams& params) {
    TJpegMarkerList& list = params.MarkerList;
    // Only the first XMP APP1 is removed; a new packet, if any, is appended at the end.
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (list.MarkerTypeOf(i) == kMarkerApp1 && IsXmpBlock(list.DataOf(i), list.LengthOf(i))) {
            list.RemoveSegment(i);
            break;
        }
    }
    if (!params.XmpPacket.empty()) {
        const std::vector<uint8_t> block = BuildXmpBlock(params);
        list.AppendSegment(kMarkerApp1, block.data(), block.size());
    }
}

}  // namespace

void UpdateResolutionResource(TImageParams& params) {
    // The file's own resolution record stays while the resolution is the one it was loaded with.
    if (params.DpiAsLoaded == std::array<int32_t, 2>{params.DpiX, params.DpiY}) {
        return;
    }
    TJpegMarkerList& list = params.MarkerList;
    // Only the first APP13 is looked at; when it is not a Photoshop block nothing changes.
    const int32_t index = list.FindMarkerType(kMarkerApp13);
    if (index < 0) {
        return;
    }
    const std::span<const uint8_t> old = PayloadOf(list, index);
    const std::optional<TPhotoshopBlock> block = ParsePhotoshopBlock(old);
    if (!block) {
        return;
    }
    for (const TPhotoshopResource& r : block->Resources) {
        if (r.Id != kResolutionResource) {
            continue;
        }
        // 16 bytes hold both axes; a shorter resource is left unchanged.
        if (r.DataSize < 16) {
            return;
        }
        std::vector<uint8_t> payload(old.begin(), old.end());
        uint8_t* d = payload.data() + r.DataOffset;
        // 16.16 fixed point: 300 DPI is written as 300 x 65536 = 0x012C0000, then two 16-bit
        // fields set to 1; the vertical value follows the same way at offset 8.
        PutU32(d, static_cast<uint32_t>(params.DpiX) * 65536u);
        PutU16(d + 4, 1);
        PutU16(d + 6, 1);
        PutU32(d + 8, static_cast<uint32_t>(params.DpiY) * 65536u);
        PutU16(d + 12, 1);
        PutU16(d + 14, 1);
        list.ReplaceMarker(index, kMarkerApp13, payload.data(), payload.size());
        return;
    }
}

size_t IptcSegmentPayloadLength(const TJpegMarkerList& list, const TIPTCInfoList& iptc) {
    // Builds the segment as a save would, without touching the list; 0 when the segment would be
    // removed.
    const TIptcSegment segment = BuildIptcSegment(list, iptc);
    return segment.Remove ? 0 : segment.Payload.size();
}

void RebuildJpegSegments(TImageParams& params, TMadeExif made) {
    UpdateResolutionResource(params);
    // IPTC is rebuilt when the user changed it, or when the record holds datasets while the list
    // has no segments at all.
    if (params.IptcInfo.UserChanged() ||
        (params.IptcInfo.Count() > 0 && params.MarkerList.Count() == 0)) {
        RebuildIptc(params);
    }
    // EXIF is rebuilt whenever the record has it, except under LeaveOutUnedited when
    // MadeExifUnedited holds.
    if (params.HasExif && !(made == TMadeExif::LeaveOutUnedited && MadeExifUnedited(params))) {
        RebuildExif(params);
    }
    // XMP is always rebuilt, so an emptied packet removes the old segment.
    RebuildXmp(params);
}

void CheckSegmentLengths(const TImageParams& params, const std::string& target) {
    const TJpegMarkerList& list = params.MarkerList;
    for (int32_t i = 0; i < list.Count(); ++i) {
        // The first too-long segment raises; the message gives its marker as two hex digits.
        if (list.LengthOf(i) > kMaxSegmentPayload) {
            char marker[8];
            std::snprintf(marker, sizeof marker, "%02X", list.MarkerTypeOf(i));
            throw Error("Cannot save \"" + target + "\": a segment of marker " + marker +
                        " holds " + std::to_string(list.LengthOf(i)) + " bytes, more than the " +
                        std::to_string(kMaxSegmentPayload) + " a JPEG segment can carry");
        }
    }
}

}  // namespace kn
