#include "metadata/ExifWriting.h"

#include <algorithm>
#include <charconv>

#include "metadata/ExifFields.h"
#include "metadata/GpsVersion.h"

namespace kn {

namespace {

template <size_t N>
bool AnyPresent(const std::array<double, N>& values) {
    return std::any_of(values.begin(), values.end(), [](double v) { return v != -1; });
}

// A SHORT field whose value may not fit 16 bits: such a value is written as a LONG, which the
// reader takes whole, instead of losing its high bits.
void AddShortOrLong(TTiffEntryList& list, uint16_t tag, int32_t value, const TExifTagSet& set) {
    if (std::find(set.begin(), set.end(), tag) == set.end()) {
        return;
    }
    if (value >= 0 && value <= 0xFFFF) {
        AddTiffShortEntry(list, tag, value);
    } else {
        AddTiffLongEntry(list, tag, static_cast<uint32_t>(value));
    }
}

// The reference byte kept as decimal text; 0 when the text is not a number.
uint8_t AltitudeRefByte(const std::string& text) {
    int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last) {
        return 0;
    }
    return static_cast<uint8_t>(value);
}

void AddIfd0Entries(TTiffEntryList& list, TMemoryStream& stream, const TImageParams& p) {
    AddTiffAsciiEntry(list, stream, 270, p.ImageDescription);
    if (p.XResolution != 0) {
        AddTiffRationalEntry(list, stream, 282, nullptr, p.XResolution);
    }
    if (p.YResolution != 0) {
        AddTiffRationalEntry(list, stream, 283, nullptr, p.YResolution);
    }
    AddTiffShortEntry(list, 274, p.TiffOrientation);
    // The record holds its resolutions per inch whatever unit the file used.
    AddTiffShortEntry(list, 296, 2);
    AddTiffAsciiEntry(list, stream, 305, p.Software);
    if (p.Rating >= 0) {
        AddTiffShortEntry(list, 18246, p.Rating);
    }
    AddTiffUtf16Entry(list, stream, 40091, p.XPTitle);
    AddTiffUtf16Entry(list, stream, 40092, p.XPComment);
    AddTiffUtf16Entry(list, stream, 40093, p.XPAuthor);
    AddTiffUtf16Entry(list, stream, 40094, p.XPKeywords);
    AddTiffUtf16Entry(list, stream, 40095, p.XPSubject);
    AddTiffAsciiEntry(list, stream, 315, p.Artist);
    AddTiffAsciiEntry(list, stream, 271, p.Make);
    AddTiffAsciiEntry(list, stream, 272, p.Model);
    AddTiffAsciiEntry(list, stream, 306, p.DateTime);
    if (AnyPresent(p.WhitePoint)) {
        AddTiffRationalArrayEntry(list, stream, 318, p.WhitePoint);
    }
    if (p.YCbCrPositioning != -1) {
        AddTiffShortEntry(list, 531, p.YCbCrPositioning);
    }
    if (AnyPresent(p.PrimaryChromaticities)) {
        AddTiffRationalArrayEntry(list, stream, 319, p.PrimaryChromaticities);
    }
    if (AnyPresent(p.YCbCrCoefficients)) {
        AddTiffRationalArrayEntry(list, stream, 529, p.YCbCrCoefficients);
    }
    if (AnyPresent(p.ReferenceBlackWhite)) {
        AddTiffRationalArrayEntry(list, stream, 532, p.ReferenceBlackWhite);
    }
    AddTiffAsciiEntry(list, stream, 33432, p.Copyright);
}

void AddExifEntries(TTiffEntryList& list, TMemoryStream& stream, TImageParams& p) {
    const TExifTagSet* set = &p.ExifTagSet;
    AddTiffRationalEntry(list, stream, 33434, set, p.ExposureTime);
    AddTiffRationalEntry(list, stream, 33437, set, p.FNumber);
    AddTiffShortEntry(list, 34850, p.ExposureProgram, set);
    if (p.ISOSpeedRatings[1] != 0) {
        AddTiffShortArrayEntry(list, stream, 34855, p.ISOSpeedRatings);
    } else if (p.ISOSpeedRatings[0] != 0) {
        AddTiffShortEntry(list, 34855, p.ISOSpeedRatings[0]);
    }
    AddTiffInEntryAscii(list, stream, 36864, p.ExifVersion);
    AddTiffAsciiEntry(list, stream, 36867, p.DateTimeOriginal);
    AddTiffAsciiEntry(list, stream, 36868, p.DateTimeDigitized);
    AddTiffRationalEntry(list, stream, 37122, set, p.CompressedBitsPerPixel);
    // The APEX values that may be negative are signed fractions, as the EXIF standard has them.
    AddTiffRationalEntry(list, stream, 37377, set, p.ShutterSpeedValue, kTiffSRational);
    AddTiffRationalEntry(list, stream, 37378, set, p.ApertureValue);
    AddTiffRationalEntry(list, stream, 37379, set, p.BrightnessValue, kTiffSRational);
    AddTiffRationalEntry(list, stream, 37380, set, p.ExposureBiasValue, kTiffSRational);
    AddTiffRationalEntry(list, stream, 37381, set, p.MaxApertureValue);
    AddTiffRationalEntry(list, stream, 37382, set, p.SubjectDistance);
    AddTiffShortEntry(list, 37383, p.MeteringMode, set);
    AddTiffShortEntry(list, 37384, p.LightSource, set);
    AddTiffShortEntry(list, 37385, p.Flash, set);
    AddTiffRationalEntry(list, stream, 37386, set, p.FocalLength);
    AddTiffAsciiEntry(list, stream, 37520, p.SubsecTime);
    AddTiffAsciiEntry(list, stream, 37521, p.SubsecTimeOriginal);
    AddTiffAsciiEntry(list, stream, 37522, p.SubsecTimeDigitized);
    if (!p.FlashPixVersion.empty()) {
        AddTiffInEntryAscii(list, stream, 40960, p.FlashPixVersion);
    }
    AddTiffShortEntry(list, 40961, p.ColorSpace, set);
    AddShortOrLong(list, 40962, p.PixelXDimension, p.ExifTagSet);
    AddShortOrLong(list, 40963, p.PixelYDimension, p.ExifTagSet);
    AddTiffAsciiEntry(list, stream, 40964, p.RelatedSoundFile);
    AddTiffRationalEntry(list, stream, 41486, set, p.FocalPlaneXResolution);
    AddTiffRationalEntry(list, stream, 41487, set, p.FocalPlaneYResolution);
    AddTiffShortEntry(list, 41488, p.FocalPlaneResolutionUnit, set);
    AddTiffRationalEntry(list, stream, 41493, set, p.ExposureIndex);
    AddTiffShortEntry(list, 41495, p.SensingMethod, set);
    AddTiffUndefinedEntry(list, 41728, p.FileSource, set);
    AddTiffUndefinedEntry(list, 41729, p.SceneType, set);
    const auto shortUnlessAbsent = [&list](uint16_t tag, int32_t value) {
        if (value != -1) {
            AddTiffShortEntry(list, tag, value);
        }
    };
    shortUnlessAbsent(41986, p.ExposureMode);
    shortUnlessAbsent(41987, p.WhiteBalance);
    if (p.DigitalZoomRatio != -1) {
        AddTiffRationalEntry(list, stream, 41988, nullptr, p.DigitalZoomRatio);
    }
    shortUnlessAbsent(41989, p.FocalLengthIn35mmFilm);
    shortUnlessAbsent(41990, p.SceneCaptureType);
    shortUnlessAbsent(41991, p.GainControl);
    shortUnlessAbsent(41992, p.Contrast);
    shortUnlessAbsent(41993, p.Saturation);
    shortUnlessAbsent(41994, p.Sharpness);
    shortUnlessAbsent(41996, p.SubjectDistanceRange);
    AddTiffAsciiEntry(list, stream, 42016, p.ImageUniqueID);
    AddTiffUserCommentEntry(list, stream, p.UserCommentCode, p.UserComment);
    AddTiffMakerNoteEntry(list, stream, 37500, p.MakerNote);
}

// The GPS entries of the fields that are present, each written as the table has it.
void AddGpsEntries(TTiffEntryList& gps, TMemoryStream& stream, const TImageParams& p) {
    const auto present = [&p](uint16_t tag) {
        for (const TExifField& field : kExifFields) {
            if (field.Directory == TExifDirectory::Gps && field.Tag == tag) {
                return GpsFieldPresent(field, p);
            }
        }
        return false;
    };
    const auto inEntry = [&](uint16_t tag, const std::string& value) {
        if (present(tag)) {
            AddTiffInEntryAscii(gps, stream, tag, value);
        }
    };
    const auto rational = [&](uint16_t tag, double value) {
        if (present(tag)) {
            AddTiffRationalEntry(gps, stream, tag, nullptr, value);
        }
    };
    const auto rationals = [&](uint16_t tag, const std::array<double, 3>& values) {
        if (present(tag)) {
            AddTiffRationalArrayEntry(gps, stream, tag, values);
        }
    };
    const auto ascii = [&](uint16_t tag, const std::string& value) {
        if (present(tag)) {
            AddTiffAsciiEntry(gps, stream, tag, value);
        }
    };
    if (present(0)) {
        AddTiffInEntryBytes(gps, stream, 0, TextToGpsVersion(p.GPSVersionID));
    }
    inEntry(1, p.GPSLatitudeRef);
    rationals(2, p.GPSLatitude);
    inEntry(3, p.GPSLongitudeRef);
    rationals(4, p.GPSLongitude);
    if (present(5)) {
        AddTiffByteEntry(gps, 5, AltitudeRefByte(p.GPSAltitudeRef));
    }
    rational(6, p.GPSAltitude);
    rationals(7, p.GPSTimeStamp);
    ascii(8, p.GPSSatellites);
    inEntry(9, p.GPSStatus);
    inEntry(10, p.GPSMeasureMode);
    rational(11, p.GPSDOP);
    inEntry(12, p.GPSSpeedRef);
    rational(13, p.GPSSpeed);
    inEntry(14, p.GPSTrackRef);
    rational(15, p.GPSTrack);
    inEntry(16, p.GPSImgDirectionRef);
    rational(17, p.GPSImgDirection);
    ascii(18, p.GPSMapDatum);
    inEntry(19, p.GPSDestLatitudeRef);
    rationals(20, p.GPSDestLatitude);
    inEntry(21, p.GPSDestLongitudeRef);
    rationals(22, p.GPSDestLongitude);
    inEntry(23, p.GPSDestBearingRef);
    rational(24, p.GPSDestBearing);
    inEntry(25, p.GPSDestDistanceRef);
    rational(26, p.GPSDestDistance);
    ascii(29, p.GPSDateStamp);
}

}  // namespace

void WriteExifDirectory(TTiffEntryList& ifd0, TMemoryStream& stream, TImageParams& params,
                        TProgressRecord& progress) {
    AddIfd0Entries(ifd0, stream, params);
    TTiffEntryList exif;
    AddExifEntries(exif, stream, params);
    AddTiffLongEntry(ifd0, 34665, WriteTiffDirectory(exif, stream, 0));
    if (AnyGpsFieldPresent(params)) {
        WriteGpsDirectory(ifd0, stream, params, progress);
    }
}

void WriteGpsDirectory(TTiffEntryList& ifd0, TMemoryStream& stream, const TImageParams& params,
                       TProgressRecord& /*progress*/) {
    TTiffEntryList gps;
    AddGpsEntries(gps, stream, params);
    AddTiffLongEntry(ifd0, 34853, WriteTiffDirectory(gps, stream, 0));
}

bool GpsFieldPresent(const TExifField& field, const TImageParams& params) {
    if (std::find(params.GpsTagSet.begin(), params.GpsTagSet.end(), field.Tag) !=
        params.GpsTagSet.end()) {
        return true;
    }
    // The reader stores the text 0 for a missing altitude reference.
    if (field.Tag == 5) {
        return !params.GPSAltitudeRef.empty() && params.GPSAltitudeRef != "0";
    }
    return !IsExifFieldAbsent(field, params);
}

bool AnyGpsFieldPresent(const TImageParams& params) {
    return std::any_of(kExifFields.begin(), kExifFields.end(), [&](const TExifField& field) {
        return field.Directory == TExifDirectory::Gps && GpsFieldPresent(field, params);
    });
}

TExifEntryLists CollectExifEntries(TMemoryStream& stream, TImageParams& params) {
    TExifEntryLists lists;
    AddIfd0Entries(lists.Ifd0, stream, params);
    AddExifEntries(lists.Exif, stream, params);
    AddGpsEntries(lists.Gps, stream, params);
    return lists;
}

}  // namespace kn
