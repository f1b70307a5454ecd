#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "metadata/CodecSettings.h"
#include "metadata/ImageParamsOwner.h"
#include "metadata/IptcInfoList.h"
#include "metadata/JpegMarkerList.h"
#include "metadata/MakerNote.h"

namespace kn {

class TImageBitmap;
struct TExifOrigin;

// The parameter record of one image: its codec settings (TCodecSettings) and its metadata,
// the EXIF fields of IFD0, of the EXIF and of the GPS directory, the optional EXIF tags that are
// present, the EXIF thumbnail, the maker note, the XMP packet, the JPEG segments and the IPTC
// datasets.
//
// Metadata strings are the bytes stored in the file; wide strings are UTF-16. Each EXIF and GPS
// field holds an in-band absent value; the table in ExifFields.h gives every field's tag,
// directory and absent value, and clearing and copying go through it.
//
// An optional EXIF field (the 24 with a setter below) is written only when its tag is in
// ExifTagSet; the setters keep the set in step with the value, direct writes do not.
class TImageParams : public TCodecSettings {
public:
    explicit TImageParams(IImageParamsOwner* owner = nullptr);
    ~TImageParams();
    TImageParams(const TImageParams&) = delete;
    TImageParams& operator=(const TImageParams&) = delete;

    IImageParamsOwner* Owner() const { return owner_; }

    void FreeColorMap() { ColorMap.clear(); }

    // Every EXIF and GPS field absent, no tags, no thumbnail, no maker note, no EXIF origin,
    // Orientation 0 (TiffOrientation stays), and the first EXIF APP1 segment removed from
    // MarkerList.
    void ClearExifFields();
    // All metadata removed; the codec settings stay. Called before every image load.
    void ResetMetadata();
    // Every codec setting to its default and all metadata removed. With an owner the size
    // becomes that of its image and the resolution its default.
    void ResetDefaults();
    // Makes this record a copy of `source`, the EXIF origin and the IPTC list's user-changed flag
    // included; Orientation takes the source's TiffOrientation.
    void CopyAllFrom(const TImageParams& source);
    // Copies only the settings that writing an image uses.
    void CopySaveSettingsFrom(const TImageParams& source);

    // Resolution: the DPI and the EXIF resolution together; an owner's view follows.
    void SetDpiX(int32_t dpi);
    void SetDpiY(int32_t dpi);
    // The DPI takes the resolution truncated toward zero (clamped to the integer range).
    void SetXResolution(double resolution);
    void SetYResolution(double resolution);

    // Both set Orientation and TiffOrientation.
    void SetOrientation(int32_t orientation);
    void SetTiffOrientation(int32_t orientation);

    // Group setters: one value for every codec that has the setting.
    void SetLoadIndex(int32_t index);
    void SetImageCount(int32_t count);
    void SetAutoOrientation(bool on);
    void SetLoadEmbeddedThumbnail(bool on);

    void MarkExifTag(uint16_t tag);
    void UnmarkExifTag(uint16_t tag);

    // The optional EXIF fields: each stores the value and marks its tag when the value is not
    // the field's absent value, unmarks it otherwise (exact comparison).
    void SetExposureTime(double value);
    void SetFNumber(double value);
    void SetExposureProgram(int32_t value);
    void SetCompressedBitsPerPixel(double value);
    void SetShutterSpeedValue(double value);
    void SetApertureValue(double value);
    void SetBrightnessValue(double value);
    void SetExposureBiasValue(double value);
    void SetMaxApertureValue(double value);
    void SetSubjectDistance(double value);
    void SetMeteringMode(int32_t value);
    void SetLightSource(int32_t value);
    void SetFlash(int32_t value);
    void SetFocalLength(double value);
    void SetColorSpace(int32_t value);
    void SetPixelXDimension(int32_t value);
    void SetPixelYDimension(int32_t value);
    void SetFocalPlaneXResolution(double value);
    void SetFocalPlaneYResolution(double value);
    void SetFocalPlaneResolutionUnit(int32_t value);
    void SetExposureIndex(double value);
    void SetSensingMethod(int32_t value);
    void SetFileSource(int32_t value);
    void SetSceneType(int32_t value);

    // Makes ExifThumbnail from the owner's image: 160 pixels wide, the height following the
    // aspect ratio (at least 1), triangle filter. Without an owner image with pixels the
    // thumbnail keeps its content (an empty one is created when there was none).
    void MakeExifThumbnail();

    // Metadata.
    TJpegMarkerList MarkerList;  // the APPn and COM segments in file order
    TIPTCInfoList IptcInfo;
    std::vector<uint16_t> ExifTagSet;  // tags of the optional fields present, in marking order
    bool HasExif = false;
    int32_t Orientation = 0;  // EXIF Orientation 1 to 8, 0 when absent
    // The image of IFD1, as stored in the file (not turned upright); null when there is none.
    std::unique_ptr<TImageBitmap> ExifThumbnail;
    // The EXIF block the fields were loaded from and their state then (ExifOrigin.h), shared by
    // the record's copies; null when the EXIF did not come from a block. A save writes what was
    // not changed since as it was: the whole block when nothing was.
    std::shared_ptr<TExifOrigin> ExifOrigin;
    // The GPS tags that are present, as read from the file; a GPS field is written when its tag
    // is here or it holds a value other than its absent one.
    std::vector<uint16_t> GpsTagSet;
    // The DPI as the JPEG reader left it, so that a save keeps the file's own resolution records
    // (JFIF density, resolution resource) while the DPI is unchanged; unset for other sources.
    std::optional<std::array<int32_t, 2>> DpiAsLoaded;

    // IFD0.
    std::string ImageDescription;
    std::string Make;
    std::string Model;
    double XResolution = 0;  // dots per inch
    double YResolution = 0;
    int32_t ResolutionUnit = 0;  // as stored: 2 inch, 3 centimetre
    std::string Software;
    std::string Artist;
    std::string DateTime;
    std::array<double, 2> WhitePoint{-1, -1};
    std::array<double, 6> PrimaryChromaticities{-1, -1, -1, -1, -1, -1};
    std::array<double, 3> YCbCrCoefficients{-1, -1, -1};
    int32_t YCbCrPositioning = -1;
    std::array<double, 6> ReferenceBlackWhite{-1, -1, -1, -1, -1, -1};
    std::string Copyright;

    // EXIF directory.
    double ExposureTime = -1;
    double FNumber = -1;
    int32_t ExposureProgram = -1;
    std::array<int32_t, 2> ISOSpeedRatings{0, 0};
    std::string ExifVersion;
    std::string DateTimeOriginal;
    std::string DateTimeDigitized;
    double CompressedBitsPerPixel = 0;
    double ShutterSpeedValue = -1;
    double ApertureValue = -1;
    double BrightnessValue = -1000;
    double ExposureBiasValue = -1000;
    double MaxApertureValue = -1000;
    double SubjectDistance = -1;
    int32_t MeteringMode = -1;
    int32_t LightSource = -1;
    int32_t Flash = -1;
    double FocalLength = -1;
    std::string SubsecTime;
    std::string SubsecTimeOriginal;
    std::string SubsecTimeDigitized;
    std::string FlashPixVersion;
    int32_t ColorSpace = -1;
    int32_t PixelXDimension = 0;
    int32_t PixelYDimension = 0;
    std::string RelatedSoundFile;
    double FocalPlaneXResolution = -1;
    double FocalPlaneYResolution = -1;
    int32_t FocalPlaneResolutionUnit = -1;
    double ExposureIndex = -1;
    int32_t SensingMethod = -1;
    int32_t FileSource = -1;
    int32_t SceneType = -1;
    std::u16string UserComment;
    std::string UserCommentCode;  // 8 bytes: "UNICODE" or "ASCII" padded with zero bytes
    TTagsHandler MakerNote;
    int32_t Rating = -1;        // IFD0
    std::u16string XPTitle;     // IFD0
    std::u16string XPComment;   // IFD0
    std::u16string XPAuthor;    // IFD0
    std::u16string XPKeywords;  // IFD0
    std::u16string XPSubject;   // IFD0
    int32_t ExposureMode = -1;
    int32_t WhiteBalance = -1;
    double DigitalZoomRatio = -1;
    int32_t FocalLengthIn35mmFilm = -1;
    int32_t SceneCaptureType = -1;
    int32_t GainControl = -1;
    int32_t Contrast = -1;
    int32_t Saturation = -1;
    int32_t Sharpness = -1;
    int32_t SubjectDistanceRange = -1;
    std::string ImageUniqueID;

    // GPS directory.
    std::string GPSVersionID;  // the four version bytes as dotted decimal text
    std::string GPSLatitudeRef;
    std::array<double, 3> GPSLatitude{0, 0, 0};
    std::string GPSLongitudeRef;
    std::array<double, 3> GPSLongitude{0, 0, 0};
    std::string GPSAltitudeRef;  // the reference byte as decimal text
    double GPSAltitude = 0;
    std::array<double, 3> GPSTimeStamp{0, 0, 0};
    std::string GPSSatellites;
    std::string GPSStatus;
    std::string GPSMeasureMode;
    double GPSDOP = 0;
    std::string GPSSpeedRef;
    double GPSSpeed = 0;
    std::string GPSTrackRef;
    double GPSTrack = 0;
    std::string GPSImgDirectionRef;
    double GPSImgDirection = 0;
    std::string GPSMapDatum;
    std::string GPSDestLatitudeRef;
    std::array<double, 3> GPSDestLatitude{0, 0, 0};
    std::string GPSDestLongitudeRef;
    std::array<double, 3> GPSDestLongitude{0, 0, 0};
    std::string GPSDestBearingRef;
    double GPSDestBearing = 0;
    std::string GPSDestDistanceRef;
    double GPSDestDistance = 0;
    std::string GPSDateStamp;

    std::string XmpPacket;  // without the namespace identifier that precedes it in a JPEG

private:
    template <auto Member, class T>
    void SetOptional(T value);

    IImageParamsOwner* owner_ = nullptr;
};

}  // namespace kn
