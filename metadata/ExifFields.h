#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "metadata/ImageParams.h"
#include "metadata/TiffTypes.h"

namespace kn {

// The directory an EXIF field is written to.
enum class TExifDirectory : uint8_t { Ifd0, Exif, Gps };

enum class TExifFieldKind : uint8_t { Text, WideText, Real, Integer, MakerNote };

// When the writer writes a field. An optional field is written only while its tag is in
// ExifTagSet and a GPS field only while it is present, whatever this says.
enum class TExifWhen : uint8_t {
    Held,         // when it holds a value other than its absent one
    Always,       // whatever it holds (the builder may still write nothing, as for an empty text)
    NotNegative,  // from 0 on
};

// How the writer turns a field into its entry, beyond what its kind and TIFF type say: by
// default texts get a closing zero, wide texts are UTF-16 bytes, numbers are one value per
// element, a wide text of type UNDEFINED is the user comment behind its code.
enum class TExifForm : uint8_t {
    Plain,
    Counted,          // text whose count is its length, no zero added (versions, GPS references)
    InchUnit,         // always 2: the record holds its resolutions per inch
    LeadingValues,    // the values up to the last one that is not absent
    LongAbove16Bits,  // a SHORT that does not fit 16 bits is written as a LONG, not cut
    GpsVersion,       // dotted text ("2.2.0.0") written as its numbers' bytes
    DecimalByte,      // the number a text holds, as one byte (0 when it holds none)
    CommentCode,      // written with the user comment, as its first 8 bytes
};

// Where a field lives in one record: single reals and integers are spans of one element.
using TExifFieldRef = std::variant<std::string*, std::u16string*, std::span<double>,
                                   std::span<int32_t>, TTagsHandler*>;

// One EXIF or GPS field of the parameter record.
struct TExifField {
    const char* Name;
    TExifFieldKind Kind;
    int Count;  // elements of an array field, else 1
    uint16_t Tag;
    TExifDirectory Directory;
    double Absent;  // of every element of a number field; text fields are absent when empty
    TExifFieldRef (*Ref)(TImageParams&);
    uint16_t Type = 0;  // the TIFF type of the entry the writer builds
    TExifWhen When = TExifWhen::Held;
    TExifForm Form = TExifForm::Plain;
    // The setter of an optional field (its presence is recorded in ExifTagSet), else null.
    void (TImageParams::*SetReal)(double) = nullptr;
    void (TImageParams::*SetInteger)(int32_t) = nullptr;

    bool Optional() const { return SetReal != nullptr || SetInteger != nullptr; }
    TExifFieldRef RefIn(TImageParams& params) const { return Ref(params); }
    // For reading only.
    TExifFieldRef RefIn(const TImageParams& params) const {
        return Ref(const_cast<TImageParams&>(params));
    }
};

namespace exif_fields_detail {

inline TExifFieldRef MakeRef(std::string& v) {
    return &v;
}
inline TExifFieldRef MakeRef(std::u16string& v) {
    return &v;
}
inline TExifFieldRef MakeRef(double& v) {
    return std::span<double>(&v, 1);
}
inline TExifFieldRef MakeRef(int32_t& v) {
    return std::span<int32_t>(&v, 1);
}
inline TExifFieldRef MakeRef(TTagsHandler& v) {
    return &v;
}
template <size_t N>
TExifFieldRef MakeRef(std::array<double, N>& v) {
    return std::span<double>(v);
}
template <size_t N>
TExifFieldRef MakeRef(std::array<int32_t, N>& v) {
    return std::span<int32_t>(v);
}

template <auto Member>
TExifFieldRef RefOf(TImageParams& params) {
    return MakeRef(params.*Member);
}

template <class T>
struct Traits;
template <>
struct Traits<std::string> {
    static constexpr TExifFieldKind kKind = TExifFieldKind::Text;
    static constexpr int kCount = 1;
};
template <>
struct Traits<std::u16string> {
    static constexpr TExifFieldKind kKind = TExifFieldKind::WideText;
    static constexpr int kCount = 1;
};
template <>
struct Traits<double> {
    static constexpr TExifFieldKind kKind = TExifFieldKind::Real;
    static constexpr int kCount = 1;
};
template <>
struct Traits<int32_t> {
    static constexpr TExifFieldKind kKind = TExifFieldKind::Integer;
    static constexpr int kCount = 1;
};
template <>
struct Traits<TTagsHandler> {
    static constexpr TExifFieldKind kKind = TExifFieldKind::MakerNote;
    static constexpr int kCount = 1;
};
template <size_t N>
struct Traits<std::array<double, N>> {
    static constexpr TExifFieldKind kKind = TExifFieldKind::Real;
    static constexpr int kCount = N;
};
template <size_t N>
struct Traits<std::array<int32_t, N>> {
    static constexpr TExifFieldKind kKind = TExifFieldKind::Integer;
    static constexpr int kCount = N;
};

template <class C, class T>
T MemberTypeOf(T C::*);

template <auto Member>
using MemberType = decltype(MemberTypeOf(Member));

template <auto Member>
constexpr TExifField Field(const char* name, uint16_t tag, TExifDirectory directory, uint16_t type,
                           double absent = 0, TExifWhen when = TExifWhen::Held,
                           TExifForm form = TExifForm::Plain) {
    using T = MemberType<Member>;
    return {name,
            Traits<T>::kKind,
            Traits<T>::kCount,
            tag,
            directory,
            absent,
            &RefOf<Member>,
            type,
            when,
            form};
}

template <auto Member, auto Setter>
constexpr TExifField Optional(const char* name, uint16_t tag, uint16_t type, double absent,
                              TExifForm form = TExifForm::Plain) {
    TExifField field =
        Field<Member>(name, tag, TExifDirectory::Exif, type, absent, TExifWhen::Held, form);
    if constexpr (Traits<MemberType<Member>>::kKind == TExifFieldKind::Real) {
        field.SetReal = Setter;
    } else {
        field.SetInteger = Setter;
    }
    return field;
}

}  // namespace exif_fields_detail

// Every EXIF and GPS field of the record: what reading, writing, clearing, copying, the grids and
// the tests all go through. Within a directory the rows stand in the order in which the writer
// builds their entries, so their value areas follow one another in this order (the directory
// itself is sorted by tag).
inline constexpr auto kExifFields = [] {
    using namespace exif_fields_detail;
    using P = TImageParams;
    using W = TExifWhen;
    using F = TExifForm;
    constexpr auto kIfd0 = TExifDirectory::Ifd0;
    constexpr auto kExif = TExifDirectory::Exif;
    constexpr auto kGps = TExifDirectory::Gps;
    constexpr uint16_t kByte = kTiffByte, kAscii = kTiffAscii, kShort = kTiffShort,
                       kRational = kTiffRational, kUndefined = kTiffUndefined,
                       kSRational = kTiffSRational;
    return std::array{
        Field<&P::ImageDescription>("ImageDescription", 270, kIfd0, kAscii),
        Field<&P::XResolution>("XResolution", 282, kIfd0, kRational, 0),
        Field<&P::YResolution>("YResolution", 283, kIfd0, kRational, 0),
        Field<&P::ResolutionUnit>("ResolutionUnit", 296, kIfd0, kShort, 0, W::Always, F::InchUnit),
        Field<&P::Software>("Software", 305, kIfd0, kAscii),
        Field<&P::Rating>("Rating", 18246, kIfd0, kShort, -1, W::NotNegative),
        Field<&P::XPTitle>("XPTitle", 40091, kIfd0, kByte),
        Field<&P::XPComment>("XPComment", 40092, kIfd0, kByte),
        Field<&P::XPAuthor>("XPAuthor", 40093, kIfd0, kByte),
        Field<&P::XPKeywords>("XPKeywords", 40094, kIfd0, kByte),
        Field<&P::XPSubject>("XPSubject", 40095, kIfd0, kByte),
        Field<&P::Artist>("Artist", 315, kIfd0, kAscii),
        Field<&P::Make>("Make", 271, kIfd0, kAscii),
        Field<&P::Model>("Model", 272, kIfd0, kAscii),
        Field<&P::DateTime>("DateTime", 306, kIfd0, kAscii),
        Field<&P::WhitePoint>("WhitePoint", 318, kIfd0, kRational, -1),
        Field<&P::YCbCrPositioning>("YCbCrPositioning", 531, kIfd0, kShort, -1),
        Field<&P::PrimaryChromaticities>("PrimaryChromaticities", 319, kIfd0, kRational, -1),
        Field<&P::YCbCrCoefficients>("YCbCrCoefficients", 529, kIfd0, kRational, -1),
        Field<&P::ReferenceBlackWhite>("ReferenceBlackWhite", 532, kIfd0, kRational, -1),
        Field<&P::Copyright>("Copyright", 33432, kIfd0, kAscii),
        Optional<&P::ExposureTime, &P::SetExposureTime>("ExposureTime", 33434, kRational, -1),
        Optional<&P::FNumber, &P::SetFNumber>("FNumber", 33437, kRational, -1),
        Optional<&P::ExposureProgram, &P::SetExposureProgram>("ExposureProgram", 34850, kShort, -1),
        Field<&P::ISOSpeedRatings>("ISOSpeedRatings", 34855, kExif, kShort, 0, W::Held,
                                   F::LeadingValues),
        Field<&P::ExifVersion>("ExifVersion", 36864, kExif, kUndefined, 0, W::Always, F::Counted),
        Field<&P::DateTimeOriginal>("DateTimeOriginal", 36867, kExif, kAscii),
        Field<&P::DateTimeDigitized>("DateTimeDigitized", 36868, kExif, kAscii),
        Optional<&P::CompressedBitsPerPixel, &P::SetCompressedBitsPerPixel>(
            "CompressedBitsPerPixel", 37122, kRational, 0),
        // The APEX values that may be negative are signed fractions, as the EXIF standard has
        // them.
        Optional<&P::ShutterSpeedValue, &P::SetShutterSpeedValue>("ShutterSpeedValue", 37377,
                                                                  kSRational, -1),
        Optional<&P::ApertureValue, &P::SetApertureValue>("ApertureValue", 37378, kRational, -1),
        Optional<&P::BrightnessValue, &P::SetBrightnessValue>("BrightnessValue", 37379, kSRational,
                                                              -1000),
        Optional<&P::ExposureBiasValue, &P::SetExposureBiasValue>("ExposureBiasValue", 37380,
                                                                  kSRational, -1000),
        Optional<&P::MaxApertureValue, &P::SetMaxApertureValue>("MaxApertureValue", 37381,
                                                                kRational, -1000),
        Optional<&P::SubjectDistance, &P::SetSubjectDistance>("SubjectDistance", 37382, kRational,
                                                              -1),
        Optional<&P::MeteringMode, &P::SetMeteringMode>("MeteringMode", 37383, kShort, -1),
        Optional<&P::LightSource, &P::SetLightSource>("LightSource", 37384, kShort, -1),
        Optional<&P::Flash, &P::SetFlash>("Flash", 37385, kShort, -1),
        Optional<&P::FocalLength, &P::SetFocalLength>("FocalLength", 37386, kRational, -1),
        Field<&P::SubsecTime>("SubsecTime", 37520, kExif, kAscii),
        Field<&P::SubsecTimeOriginal>("SubsecTimeOriginal", 37521, kExif, kAscii),
        Field<&P::SubsecTimeDigitized>("SubsecTimeDigitized", 37522, kExif, kAscii),
        Field<&P::FlashPixVersion>("FlashPixVersion", 40960, kExif, kUndefined, 0, W::Held,
                                   F::Counted),
        Optional<&P::ColorSpace, &P::SetColorSpace>("ColorSpace", 40961, kShort, -1),
        Optional<&P::PixelXDimension, &P::SetPixelXDimension>("PixelXDimension", 40962, kShort, 0,
                                                              F::LongAbove16Bits),
        Optional<&P::PixelYDimension, &P::SetPixelYDimension>("PixelYDimension", 40963, kShort, 0,
                                                              F::LongAbove16Bits),
        Field<&P::RelatedSoundFile>("RelatedSoundFile", 40964, kExif, kAscii),
        Optional<&P::FocalPlaneXResolution, &P::SetFocalPlaneXResolution>("FocalPlaneXResolution",
                                                                          41486, kRational, -1),
        Optional<&P::FocalPlaneYResolution, &P::SetFocalPlaneYResolution>("FocalPlaneYResolution",
                                                                          41487, kRational, -1),
        Optional<&P::FocalPlaneResolutionUnit, &P::SetFocalPlaneResolutionUnit>(
            "FocalPlaneResolutionUnit", 41488, kShort, -1),
        Optional<&P::ExposureIndex, &P::SetExposureIndex>("ExposureIndex", 41493, kRational, -1),
        Optional<&P::SensingMethod, &P::SetSensingMethod>("SensingMethod", 41495, kShort, -1),
        Optional<&P::FileSource, &P::SetFileSource>("FileSource", 41728, kUndefined, -1),
        Optional<&P::SceneType, &P::SetSceneType>("SceneType", 41729, kUndefined, -1),
        Field<&P::ExposureMode>("ExposureMode", 41986, kExif, kShort, -1),
        Field<&P::WhiteBalance>("WhiteBalance", 41987, kExif, kShort, -1),
        Field<&P::DigitalZoomRatio>("DigitalZoomRatio", 41988, kExif, kRational, -1),
        Field<&P::FocalLengthIn35mmFilm>("FocalLengthIn35mmFilm", 41989, kExif, kShort, -1),
        Field<&P::SceneCaptureType>("SceneCaptureType", 41990, kExif, kShort, -1),
        Field<&P::GainControl>("GainControl", 41991, kExif, kShort, -1),
        Field<&P::Contrast>("Contrast", 41992, kExif, kShort, -1),
        Field<&P::Saturation>("Saturation", 41993, kExif, kShort, -1),
        Field<&P::Sharpness>("Sharpness", 41994, kExif, kShort, -1),
        Field<&P::SubjectDistanceRange>("SubjectDistanceRange", 41996, kExif, kShort, -1),
        Field<&P::ImageUniqueID>("ImageUniqueID", 42016, kExif, kAscii),
        // The builders of these two write nothing for an empty comment or maker note.
        Field<&P::UserComment>("UserComment", 37510, kExif, kUndefined, 0, W::Always),
        Field<&P::UserCommentCode>("UserCommentCode", 37510, kExif, kUndefined, 0, W::Always,
                                   F::CommentCode),
        Field<&P::MakerNote>("MakerNote", 37500, kExif, kUndefined, 0, W::Always),
        Field<&P::GPSVersionID>("GPSVersionID", 0, kGps, kByte, 0, W::Held, F::GpsVersion),
        Field<&P::GPSLatitudeRef>("GPSLatitudeRef", 1, kGps, kAscii, 0, W::Held, F::Counted),
        Field<&P::GPSLatitude>("GPSLatitude", 2, kGps, kRational, 0),
        Field<&P::GPSLongitudeRef>("GPSLongitudeRef", 3, kGps, kAscii, 0, W::Held, F::Counted),
        Field<&P::GPSLongitude>("GPSLongitude", 4, kGps, kRational, 0),
        Field<&P::GPSAltitudeRef>("GPSAltitudeRef", 5, kGps, kByte, 0, W::Held, F::DecimalByte),
        Field<&P::GPSAltitude>("GPSAltitude", 6, kGps, kRational, 0),
        Field<&P::GPSTimeStamp>("GPSTimeStamp", 7, kGps, kRational, 0),
        Field<&P::GPSSatellites>("GPSSatellites", 8, kGps, kAscii),
        Field<&P::GPSStatus>("GPSStatus", 9, kGps, kAscii, 0, W::Held, F::Counted),
        Field<&P::GPSMeasureMode>("GPSMeasureMode", 10, kGps, kAscii, 0, W::Held, F::Counted),
        Field<&P::GPSDOP>("GPSDOP", 11, kGps, kRational, 0),
        Field<&P::GPSSpeedRef>("GPSSpeedRef", 12, kGps, kAscii, 0, W::Held, F::Counted),
        Field<&P::GPSSpeed>("GPSSpeed", 13, kGps, kRational, 0),
        Field<&P::GPSTrackRef>("GPSTrackRef", 14, kGps, kAscii, 0, W::Held, F::Counted),
        Field<&P::GPSTrack>("GPSTrack", 15, kGps, kRational, 0),
        Field<&P::GPSImgDirectionRef>("GPSImgDirectionRef", 16, kGps, kAscii, 0, W::Held,
                                      F::Counted),
        Field<&P::GPSImgDirection>("GPSImgDirection", 17, kGps, kRational, 0),
        Field<&P::GPSMapDatum>("GPSMapDatum", 18, kGps, kAscii),
        Field<&P::GPSDestLatitudeRef>("GPSDestLatitudeRef", 19, kGps, kAscii, 0, W::Held,
                                      F::Counted),
        Field<&P::GPSDestLatitude>("GPSDestLatitude", 20, kGps, kRational, 0),
        Field<&P::GPSDestLongitudeRef>("GPSDestLongitudeRef", 21, kGps, kAscii, 0, W::Held,
                                       F::Counted),
        Field<&P::GPSDestLongitude>("GPSDestLongitude", 22, kGps, kRational, 0),
        Field<&P::GPSDestBearingRef>("GPSDestBearingRef", 23, kGps, kAscii, 0, W::Held, F::Counted),
        Field<&P::GPSDestBearing>("GPSDestBearing", 24, kGps, kRational, 0),
        Field<&P::GPSDestDistanceRef>("GPSDestDistanceRef", 25, kGps, kAscii, 0, W::Held,
                                      F::Counted),
        Field<&P::GPSDestDistance>("GPSDestDistance", 26, kGps, kRational, 0),
        Field<&P::GPSDateStamp>("GPSDateStamp", 29, kGps, kAscii),
    };
}();

// The table entry of a record member (found once, on first use).
const TExifField* FindExifFieldByRef(TExifFieldRef (*ref)(TImageParams&));

template <auto Member>
const TExifField& ExifFieldOf() {
    static const TExifField* const field = FindExifFieldByRef(&exif_fields_detail::RefOf<Member>);
    return *field;
}

// The index of a record member's entry in kExifFields.
template <auto Member>
size_t ExifFieldIndex() {
    return static_cast<size_t>(&ExifFieldOf<Member>() - kExifFields.data());
}

// The entry of a field by name, or null.
const TExifField* FindExifField(std::string_view name);

// Stores the field's absent value (the maker note is cleared).
void SetExifFieldAbsent(const TExifField& field, TImageParams& params);
// Copies the field as stored, without its setter.
void CopyExifFieldValue(const TExifField& field, const TImageParams& source,
                        TImageParams& destination);
// True when the field holds its absent value (a maker note without entries).
bool IsExifFieldAbsent(const TExifField& field, const TImageParams& params);

}  // namespace kn
