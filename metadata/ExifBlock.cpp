/*
 * Reads and writes the EXIF APP1 payload of a parameter record. LoadExifBlock decodes the TIFF
 * structure behind the six-byte prefix twice: once for the fields, into a scratch record whose
 * values CopyExifFields then moves across, and once for the IFD1 thumbnail. It then keeps the
 * payload as the record's ExifOrigin. BuildExifBlock first tries to reuse or patch that origin,
 * and otherwise encodes the fields afresh, appending a JPEG thumbnail only while the whole still
 * fits one segment. GiveNewExif and DescribeTurnedUpright adjust a record's fields before such a
 * build.
 */
#include "metadata/ExifBlock.h"

#include <algorithm>
#include <variant>

#include "metadata/ExifFields.h"
#include "metadata/ExifOrigin.h"
#include "metadata/ExifPatch.h"
#include "metadata/ExifWriting.h"
#include "metadata/JpegMarkerList.h"
#include "metadata/TiffDecoder.h"
#include "metadata/TiffWriter.h"
#include "platform/bitmap/Geometry.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

namespace {

constexpr size_t kExifPrefixLength = 6;
constexpr uint8_t kExifPrefix[kExifPrefixLength] = {'E', 'x', 'i', 'f', 0, 0};

// The prefix is always counted, even when the block is built without it, because the written
// segment carries it.
bool FitsOneSegment(uint64_t tiffLength) {
    return tiffLength + kExifPrefixLength <= kMaxSegmentPayload;
}

}  // namespace

bool LoadExifBlock(const uint8_t* payload, size_t length, TImageParams& record) {
    if (!IsExifBlock(payload, length)) {
        return false;
    }
    // The fields are decoded into a scratch record sharing the owner, so the record's own values
    // change only through CopyExifFields and its setters.
    TImageParams temporary(record.Owner());
    // The min keeps start inside the payload, so length - start cannot wrap.
    const size_t start = std::min(length, kExifPrefixLength);
    TMemoryStream stream(std::span<const uint8_t>(payload + start, length - start));
    // The bitmap is created on demand and cleared, so a thumbnail from an earlier load never
    // survives.
    if (!record.ExifThumbnail) {
        record.ExifThumbnail = std::make_unique<TImageBitmap>();
    }
    record.ExifThumbnail->Clear();

    TProgressRecord progress;
    int imageCount = 0;
    // First pass: ParamsOnly reads IFD0 and its EXIF and GPS directories without decoding pixels.
    DecodeTiffStream(record.ExifThumbnail.get(), stream, imageCount, temporary, progress,
                     {.ParamsOnly = true, .BaseAtPosition = true, .NoAlpha = true});
    CopyExifFields(temporary, record);
    record.HasExif = true;

    // Second pass, with the stream rewound: load index 1 selects IFD1, the thumbnail. Aborting is
    // reset because the first pass may have set it.
    temporary.SetLoadIndex(1);
    stream.Seek(0);
    progress.Aborting = false;
    DecodeTiffStream(record.ExifThumbnail.get(), stream, imageCount, temporary, progress,
                     {.BaseAtPosition = true, .ThumbnailMode = true, .NoAlpha = true});
    // An aborted thumbnail decode leaves an empty bitmap rather than a partial one.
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
    // A Made origin, or a record without EXIF, has no loaded block worth keeping.
    if (!record.ExifOrigin || record.ExifOrigin->Made || !record.HasExif) {
        return false;  // no block to keep: built from the fields
    }
    const std::vector<uint8_t>& payload = record.ExifOrigin->Payload;
    const std::vector<bool> changed = ChangedExifParts(record);
    std::vector<uint8_t> tiff;
    // When no part changed, the stored payload is returned, skipping its prefix when withPrefix is
    // false. The min guards a payload shorter than the prefix.
    if (std::find(changed.begin(), changed.end(), true) == changed.end()) {
        block.assign(
            payload.begin() + static_cast<ptrdiff_t>(
                                  withPrefix ? 0 : std::min(payload.size(), kExifPrefixLength)),
            payload.end());
        return true;
    }
    // A patch that fails, or that grows past one segment, falls back to a full build from the
    // fields.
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
    // The block is emptied again, so the fresh build never follows anything the keep attempt left.
    block.clear();
    TMemoryStream stream;
    TProgressRecord progress;
    // The fields are encoded first, without pixels, so they can be kept on their own if the
    // thumbnail does not fit.
    EncodeTiffStream(stream, nullptr, record, progress, {.JpegExif = true});

    const TImageBitmap* thumbnail = record.ExifThumbnail.get();
    if (thumbnail != nullptr && !thumbnail->Empty() && FitsOneSegment(stream.Size())) {
        // A copy of the field-only bytes, so the thumbnail append can be undone.
        const std::vector<uint8_t> withoutThumbnail = stream.Vector();
        TImageParams thumbnailParams(nullptr);
        // Load index 1 makes this IFD1, and compression 6 stores the thumbnail as JPEG.
        thumbnailParams.SetLoadIndex(1);
        thumbnailParams.TiffCompression = 6;
        thumbnailParams.SetDpiX(kExifThumbnailDpi);
        thumbnailParams.SetDpiY(kExifThumbnailDpi);
        TProgressRecord thumbnailProgress;
        stream.Seek(0);
        EncodeTiffStream(stream, thumbnail, thumbnailParams, thumbnailProgress, {.Append = true});
        // A thumbnail that makes the block too long for its segment is left out rather than
        // the segment being written with a wrapped length.
        if (thumbnailProgress.Aborting || !FitsOneSegment(stream.Size())) {
            stream = TMemoryStream(withoutThumbnail);
        }
    }
    // Even without the thumbnail the fields may be too long; the result is then false and block
    // stays empty.
    if (!FitsOneSegment(stream.Size())) {
        return false;
    }
    if (withPrefix) {
        block.assign(std::begin(kExifPrefix), std::end(kExifPrefix));
    }
    block.insert(block.end(), stream.Bytes().begin(), stream.Bytes().end());
    return true;
}

void GiveNewExif(TImageParams& record, int32_t width, int32_t height) {
    record.HasExif = true;
    if (record.ExifVersion.empty()) {
        record.ExifVersion = std::string(kDefaultExifVersion);
    }
    if (record.FlashPixVersion.empty()) {
        record.FlashPixVersion = "0100";
    }
    if (record.ColorSpace == -1) {
        // 0xFFFF goes through the setter, so ExifTagSet records the tag as present.
        record.SetColorSpace(0xFFFF);
    }
    if (record.PixelXDimension == 0 && width > 0) {
        record.SetPixelXDimension(width);
    }
    if (record.PixelYDimension == 0 && height > 0) {
        record.SetPixelYDimension(height);
    }
    if (record.YCbCrPositioning == -1) {
        record.YCbCrPositioning = 1;
    }
    // A file without JFIF density leaves a DPI of 1, which states nothing.
    const auto resolution = [](double value, int32_t dpi) {
        // The stored resolution wins when above 1, then the DPI, then kExifThumbnailDpi. For
        // example, XResolution 0 with DpiX 300 gives 300, and XResolution 0 with DpiX 1 gives
        // kExifThumbnailDpi.
        return value > 1 ? value : dpi > 1 ? dpi : double{kExifThumbnailDpi};
    };
    record.XResolution = resolution(record.XResolution, record.DpiX);
    record.YResolution = resolution(record.YResolution, record.DpiY);
}

void DescribeTurnedUpright(TImageParams& record) {
    const int32_t orientation = record.Orientation;
    // Orientation 1 is already upright, and 0 or negative states none, so nothing changes.
    if (orientation <= 1) {
        return;
    }
    if (record.ExifThumbnail != nullptr && !record.ExifThumbnail->Empty()) {
        ApplyExifOrientation(*record.ExifThumbnail, orientation);
    }
    // For a turn that swaps sides, a 4000 x 3000 description becomes 3000 x 4000.
    if (OrientationSwapsSides(orientation)) {
        const int32_t width = record.PixelXDimension;
        record.SetPixelXDimension(record.PixelYDimension);
        record.SetPixelYDimension(width);
    }
    // The setter keeps TiffOrientation in step, so the written tag says upright too.
    record.SetOrientation(1);
}

void CopyExifFields(const TImageParams& source, TImageParams& destination) {
    destination.ExifTagSet = source.ExifTagSet;
    destination.GpsTagSet = source.GpsTagSet;
    const TExifField* xResolution = &ExifFieldOf<&TImageParams::XResolution>();
    const TExifField* yResolution = &ExifFieldOf<&TImageParams::YResolution>();
    const TExifField* description = &ExifFieldOf<&TImageParams::ImageDescription>();
    // Each row is handled once, in table order, choosing the path by its identity or its setter.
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
            // Texts, arrays, the maker note and fields without setters are copied as stored.
            CopyExifFieldValue(field, source, destination);
        }
        // Orientation has no row of its own; it is copied once per call, beside the description
        // row, which appears once in the table.
        if (&field == description) {
            destination.SetOrientation(source.Orientation);
        }
    }
}

}  // namespace kn
