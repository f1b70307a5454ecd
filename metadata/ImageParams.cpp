/*
 * Implements the TImageParams record. The optional EXIF setters keep ExifTagSet in step with each
 * value, the resolution setters keep the integer DPI and the rational resolution paired and tell
 * the owner, and the group setters write one value into every codec's member. The reset and copy
 * methods decide which state survives: ResetDefaults keeps size, resolution and JPEG warnings
 * unless an owner supplies them, ClearExifFields empties the EXIF state and drops the first APP1
 * EXIF segment, and CopyAllFrom copies the settings, then re-runs the paired setters, then copies
 * metadata, skipping the copies that would target itself.
 */
#include "metadata/ImageParams.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "metadata/ExifFields.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

namespace {

// The resolution as a whole DPI: truncated toward zero, and kept inside the integer range so
// that a damaged file's resolution cannot overflow the conversion.
int32_t TruncateToDpi(double resolution) {
    // NaN is handled first because std::clamp gives no meaningful result for it. 300.9 gives 300,
    // -0.5 gives 0, 1e12 gives the int32 maximum.
    if (std::isnan(resolution))
        return 0;
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::trunc(resolution), kMin, kMax));
}

std::chrono::sys_days Today() {
    return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
}

}  // namespace

TImageParams::TImageParams(IImageParamsOwner* owner) : owner_(owner) {
    // owner_ is set in the initializer before this call because ResetDefaults asks the owner for
    // the image size and default DPI.
    ResetDefaults();
}

TImageParams::~TImageParams() = default;

template <auto Member, class T>
void TImageParams::SetOptional(T value) {
    const TExifField& field = ExifFieldOf<Member>();
    this->*Member = value;
    // The value is compared as a double with the row's absent value: setting FNumber to that value
    // removes its tag, so the writer then leaves the entry out.
    if (static_cast<double>(value) != field.Absent) {
        MarkExifTag(field.Tag);
    } else {
        UnmarkExifTag(field.Tag);
    }
}

void TImageParams::SetExposureTime(double v) {
    SetOptional<&TImageParams::ExposureTime>(v);
}
void TImageParams::SetFNumber(double v) {
    SetOptional<&TImageParams::FNumber>(v);
}
void TImageParams::SetExposureProgram(int32_t v) {
    SetOptional<&TImageParams::ExposureProgram>(v);
}
void TImageParams::SetCompressedBitsPerPixel(double v) {
    SetOptional<&TImageParams::CompressedBitsPerPixel>(v);
}
void TImageParams::SetShutterSpeedValue(double v) {
    SetOptional<&TImageParams::ShutterSpeedValue>(v);
}
void TImageParams::SetApertureValue(double v) {
    SetOptional<&TImageParams::ApertureValue>(v);
}
void TImageParams::SetBrightnessValue(double v) {
    SetOptional<&TImageParams::BrightnessValue>(v);
}
void TImageParams::SetExposureBiasValue(double v) {
    SetOptional<&TImageParams::ExposureBiasValue>(v);
}
void TImageParams::SetMaxApertureValue(double v) {
    SetOptional<&TImageParams::MaxApertureValue>(v);
}
void TImageParams::SetSubjectDistance(double v) {
    SetOptional<&TImageParams::SubjectDistance>(v);
}
void TImageParams::SetMeteringMode(int32_t v) {
    SetOptional<&TImageParams::MeteringMode>(v);
}
void TImageParams::SetLightSource(int32_t v) {
    SetOptional<&TImageParams::LightSource>(v);
}
void TImageParams::SetFlash(int32_t v) {
    SetOptional<&TImageParams::Flash>(v);
}
void TImageParams::SetFocalLength(double v) {
    SetOptional<&TImageParams::FocalLength>(v);
}
void TImageParams::SetColorSpace(int32_t v) {
    SetOptional<&TImageParams::ColorSpace>(v);
}
void TImageParams::SetPixelXDimension(int32_t v) {
    SetOptional<&TImageParams::PixelXDimension>(v);
}
void TImageParams::SetPixelYDimension(int32_t v) {
    SetOptional<&TImageParams::PixelYDimension>(v);
}
void TImageParams::SetFocalPlaneXResolution(double v) {
    SetOptional<&TImageParams::FocalPlaneXResolution>(v);
}
void TImageParams::SetFocalPlaneYResolution(double v) {
    SetOptional<&TImageParams::FocalPlaneYResolution>(v);
}
void TImageParams::SetFocalPlaneResolutionUnit(int32_t v) {
    SetOptional<&TImageParams::FocalPlaneResolutionUnit>(v);
}
void TImageParams::SetExposureIndex(double v) {
    SetOptional<&TImageParams::ExposureIndex>(v);
}
void TImageParams::SetSensingMethod(int32_t v) {
    SetOptional<&TImageParams::SensingMethod>(v);
}
void TImageParams::SetFileSource(int32_t v) {
    SetOptional<&TImageParams::FileSource>(v);
}
void TImageParams::SetSceneType(int32_t v) {
    SetOptional<&TImageParams::SceneType>(v);
}

void TImageParams::MarkExifTag(uint16_t tag) {
    // At most one copy of a tag is kept, in the order tags were first marked; UnmarkExifTag relies
    // on that and erases a single one.
    if (std::find(ExifTagSet.begin(), ExifTagSet.end(), tag) == ExifTagSet.end()) {
        ExifTagSet.push_back(tag);
    }
}

void TImageParams::UnmarkExifTag(uint16_t tag) {
    const auto it = std::find(ExifTagSet.begin(), ExifTagSet.end(), tag);
    if (it != ExifTagSet.end())
        ExifTagSet.erase(it);
}

void TImageParams::SetDpiX(int32_t dpi) {
    DpiX = dpi;
    XResolution = dpi;
    if (owner_ != nullptr)
        owner_->DpiXChanged(dpi);
}

void TImageParams::SetDpiY(int32_t dpi) {
    DpiY = dpi;
    YResolution = dpi;
    if (owner_ != nullptr)
        owner_->DpiYChanged(dpi);
}

void TImageParams::SetXResolution(double resolution) {
    // SetDpiX overwrites XResolution with the whole DPI, so the exact value is restored after it:
    // 72.5 leaves DpiX 72 and XResolution 72.5.
    SetDpiX(TruncateToDpi(resolution));
    XResolution = resolution;
}

void TImageParams::SetYResolution(double resolution) {
    SetDpiY(TruncateToDpi(resolution));
    YResolution = resolution;
}

void TImageParams::SetOrientation(int32_t orientation) {
    Orientation = orientation;
    TiffOrientation = orientation;
}

void TImageParams::SetTiffOrientation(int32_t orientation) {
    SetOrientation(orientation);
}

void TImageParams::SetLoadIndex(int32_t index) {
    ImageIndex = index;
    TiffImageIndex = index;
    GifImageIndex = index;
}

void TImageParams::SetImageCount(int32_t count) {
    ImageCount = count;
    TiffImageCount = count;
    GifImageCount = count;
}

void TImageParams::SetAutoOrientation(bool on) {
    AutoOrientation = on;
    TiffAutoOrientation = on;
    JpegAutoOrientation = on;
}

void TImageParams::SetLoadEmbeddedThumbnail(bool on) {
    LoadEmbeddedThumbnail = on;
    JpegExifThumbnailMode = on;
}

void TImageParams::ClearExifFields() {
    ExifTagSet.clear();
    GpsTagSet.clear();
    ExifOrigin.reset();
    HasExif = false;
    ExifThumbnail.reset();
    // Every table field is set to its absent value, whether or not its tag was marked.
    for (const TExifField& field : kExifFields)
        SetExifFieldAbsent(field, *this);
    Orientation = 0;
    // Only the first APP1 segment holding an EXIF block is removed; the loop stops there.
    for (int32_t i = 0; i < MarkerList.Count(); ++i) {
        if (MarkerList.MarkerTypeOf(i) == kMarkerApp1 &&
            IsExifBlock(MarkerList.DataOf(i), MarkerList.LengthOf(i))) {
            MarkerList.RemoveSegment(i);
            break;
        }
    }
}

void TImageParams::ResetMetadata() {
    // Unlike ResetDefaults, codec settings, size and DPI are left as they are; only metadata goes.
    IptcInfo.Clear();
    MarkerList.Clear();
    ClearExifFields();
    TiffDocumentName.clear();
    TiffImageDescription.clear();
    TiffPageName.clear();
    TgaDescription.clear();
    TgaAuthor.clear();
    TgaImageName.clear();
    XmpPacket.clear();
    DpiAsLoaded.reset();
}

void TImageParams::ResetDefaults() {
    // Kept over the reset: the size and resolution unless an owner gives them, and what the
    // JPEG reader reported.
    const int32_t width = Width, height = Height, dpiX = DpiX, dpiY = DpiY;
    const int32_t warningCount = JpegWarningCount, lastWarning = JpegLastWarning;
    // Resets the whole TCodecSettings base to its defaults, which is why the values above are
    // saved and restored after it.
    static_cast<TCodecSettings&>(*this) = TCodecSettings{};
    Width = width;
    Height = height;
    DpiX = dpiX;
    DpiY = dpiY;
    JpegWarningCount = warningCount;
    JpegLastWarning = lastWarning;
    TgaDate = Today();
    if (owner_ != nullptr) {
        if (const TImageBitmap* image = owner_->CurrentImage()) {
            Width = image->Width();
            Height = image->Height();
        }
        // Through the setter, so XResolution matches and the owner is told of the new DPI.
        SetDpiX(owner_->DefaultDpi());
        SetDpiY(owner_->DefaultDpi());
    }
    MarkerList.Clear();
    IptcInfo.Clear();
    ClearExifFields();
    XmpPacket.clear();
    DpiAsLoaded.reset();
}

void TImageParams::CopyAllFrom(const TImageParams& source) {
    // The base copy brings every codec setting; the setters after it re-pair DPI with resolution,
    // notify the owner, and spread each group value over its codec members.
    static_cast<TCodecSettings&>(*this) = static_cast<const TCodecSettings&>(source);
    SetDpiX(source.DpiX);
    SetDpiY(source.DpiY);
    // Each group setter leaves one value in every codec; the codec copied last gives it.
    SetLoadIndex(source.GifImageIndex);
    SetLoadEmbeddedThumbnail(source.JpegExifThumbnailMode);
    SetTiffOrientation(source.TiffOrientation);

    MarkerList.CopyMarkersFrom(&source.MarkerList);
    IptcInfo.CopyItemsFrom(&source.IptcInfo);
    if (&source != this) {
        ExifTagSet = source.ExifTagSet;
        GpsTagSet = source.GpsTagSet;
        ExifOrigin = source.ExifOrigin;
        DpiAsLoaded = source.DpiAsLoaded;
    }
    HasExif = source.HasExif;
    // The thumbnail is cloned so the two records never share one bitmap; a source without one
    // clears ours, and a self-copy keeps it.
    if (source.ExifThumbnail != nullptr) {
        if (&source != this) {
            ExifThumbnail = std::make_unique<TImageBitmap>(source.ExifThumbnail->Clone());
        }
    } else {
        ExifThumbnail.reset();
    }
    if (&source != this) {
        // Field values go row by row through the table, covering every EXIF and GPS member it
        // lists.
        for (const TExifField& field : kExifFields)
            CopyExifFieldValue(field, source, *this);
        XmpPacket = source.XmpPacket;
    }
}

void TImageParams::CopySaveSettingsFrom(const TImageParams& source) {
    // Only encoder settings are copied; metadata, size and DPI stay, and the orientation goes
    // through its setter so Orientation follows TiffOrientation.
    BitsPerSample = source.BitsPerSample;
    SamplesPerPixel = source.SamplesPerPixel;
    TiffCompression = source.TiffCompression;
    TiffPhotometric = source.TiffPhotometric;
    TiffPlanarConfig = source.TiffPlanarConfig;
    SetTiffOrientation(source.TiffOrientation);
    TiffAutoOrientation = source.TiffAutoOrientation;
    TiffJpegQuality = source.TiffJpegQuality;
    TiffJpegColorSpace = source.TiffJpegColorSpace;
    TiffFillOrder = source.TiffFillOrder;
    TiffPredictor = source.TiffPredictor;
    GifInterlaced = source.GifInterlaced;
    JpegColorSpace = source.JpegColorSpace;
    JpegQuality = source.JpegQuality;
    JpegDctMethod = source.JpegDctMethod;
    JpegChromaSubsampling = source.JpegChromaSubsampling;
    JpegOptimalHuffman = source.JpegOptimalHuffman;
    JpegSmooth = source.JpegSmooth;
    JpegProgressive = source.JpegProgressive;
    PcxCompression = source.PcxCompression;
    BmpCompression = source.BmpCompression;
    PngInterlaced = source.PngInterlaced;
    PngFilter = source.PngFilter;
    PngCompression = source.PngCompression;
    TgaCompressed = source.TgaCompressed;
}

}  // namespace kn
