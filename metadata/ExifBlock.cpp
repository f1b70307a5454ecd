#include "metadata/ExifBlock.h"

#include <algorithm>
#include <variant>

#include "metadata/ExifFields.h"
#include "metadata/ExifOrigin.h"
#include "metadata/ExifPatch.h"
#include "metadata/JpegMarkerList.h"
#include "metadata/TiffDecoder.h"
#include "metadata/TiffWriter.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

namespace {

constexpr size_t kExifPrefixLength = 6;
constexpr uint8_t kExifPrefix[kExifPrefixLength] = {'E', 'x', 'i', 'f', 0, 0};

bool FitsOneSegment(uint64_t tiffLength) {
    return tiffLength + kExifPrefixLength <= kMaxSegmentPayload;
}

}  // namespace

bool LoadExifBlock(const uint8_t* payload, size_t length, TImageParams& record) {
    if (!IsExifBlock(payload, length)) {
        return false;
    }
    TImageParams temporary(record.Owner());
    const size_t start = std::min(length, kExifPrefixLength);
    TMemoryStream stream(std::span<const uint8_t>(payload + start, length - start));
    if (!record.ExifThumbnail) {
        record.ExifThumbnail = std::make_unique<TImageBitmap>();
    }
    record.ExifThumbnail->Clear();

    TProgressRecord progress;
    int imageCount = 0;
    DecodeTiffStream(record.ExifThumbnail.get(), stream, imageCount, temporary, progress,
                     {.ParamsOnly = true, .BaseAtPosition = true, .NoAlpha = true});
    CopyExifFields(temporary, record);
    record.HasExif = true;

    temporary.SetLoadIndex(1);
    stream.Seek(0);
    progress.Aborting = false;
    DecodeTiffStream(record.ExifThumbnail.get(), stream, imageCount, temporary, progress,
                     {.BaseAtPosition = true, .ThumbnailMode = true, .NoAlpha = true});
    if (progress.Aborting) {
        record.ExifThumbnail->Clear();
    }
    RememberExifOrigin(record, {payload, length});
    return true;
}

namespace {

// The block as loaded when nothing was changed since, else patched; false when there is no
// origin to keep or its structure cannot be followed.
bool KeepLoadedBlock(TImageParams& record, std::vector<uint8_t>& block, bool withPrefix) {
    if (!record.ExifOrigin || !record.HasExif) {
        return false;
    }
    const std::vector<uint8_t>& payload = record.ExifOrigin->Payload;
    const std::vector<bool> changed = ChangedExifParts(record);
    std::vector<uint8_t> tiff;
    if (std::find(changed.begin(), changed.end(), true) == changed.end()) {
        block.assign(
            payload.begin() + static_cast<ptrdiff_t>(
                                  withPrefix ? 0 : std::min(payload.size(), kExifPrefixLength)),
            payload.end());
        return true;
    }
    if (!PatchExifBlock(record, changed, tiff) || !FitsOneSegment(tiff.size())) {
        return false;
    }
    if (withPrefix) {
        block.assign(std::begin(kExifPrefix), std::end(kExifPrefix));
    }
    block.insert(block.end(), tiff.begin(), tiff.end());
    return true;
}

}  // namespace

bool BuildExifBlock(TImageParams& record, std::vector<uint8_t>& block, bool withPrefix) {
    block.clear();
    if (KeepLoadedBlock(record, block, withPrefix)) {
        return true;
    }
    block.clear();
    TMemoryStream stream;
    TProgressRecord progress;
    EncodeTiffStream(stream, nullptr, record, progress);

    const TImageBitmap* thumbnail = record.ExifThumbnail.get();
    if (thumbnail != nullptr && !thumbnail->Empty() && FitsOneSegment(stream.Size())) {
        const std::vector<uint8_t> withoutThumbnail = stream.Vector();
        TImageParams thumbnailParams(nullptr);
        thumbnailParams.SetLoadIndex(1);
        thumbnailParams.TiffCompression = 6;
        TProgressRecord thumbnailProgress;
        stream.Seek(0);
        EncodeTiffStream(stream, thumbnail, thumbnailParams, thumbnailProgress, {.Append = true});
        // A thumbnail that makes the block too long for its segment is left out rather than
        // the segment being written with a wrapped length.
        if (thumbnailProgress.Aborting || !FitsOneSegment(stream.Size())) {
            stream = TMemoryStream(withoutThumbnail);
        }
    }
    if (!FitsOneSegment(stream.Size())) {
        return false;
    }
    if (withPrefix) {
        block.assign(std::begin(kExifPrefix), std::end(kExifPrefix));
    }
    block.insert(block.end(), stream.Bytes().begin(), stream.Bytes().end());
    return true;
}

void CopyExifFields(const TImageParams& source, TImageParams& destination) {
    destination.ExifTagSet = source.ExifTagSet;
    destination.GpsTagSet = source.GpsTagSet;
    const TExifField* xResolution = &ExifFieldOf<&TImageParams::XResolution>();
    const TExifField* yResolution = &ExifFieldOf<&TImageParams::YResolution>();
    const TExifField* description = &ExifFieldOf<&TImageParams::ImageDescription>();
    for (const TExifField& field : kExifFields) {
        if (&field == xResolution) {
            destination.SetXResolution(source.XResolution);
        } else if (&field == yResolution) {
            destination.SetYResolution(source.YResolution);
        } else if (&field == description) {
            // The reader keeps tag 270 in the TIFF setting too; that one is taken.
            destination.ImageDescription = source.TiffImageDescription;
        } else if (field.SetReal != nullptr) {
            (destination.*field.SetReal)(std::get<std::span<double>>(field.RefIn(source))[0]);
        } else if (field.SetInteger != nullptr) {
            (destination.*field.SetInteger)(std::get<std::span<int32_t>>(field.RefIn(source))[0]);
        } else {
            CopyExifFieldValue(field, source, destination);
        }
        if (&field == description) {
            destination.SetOrientation(source.Orientation);
        }
    }
}

}  // namespace kn
