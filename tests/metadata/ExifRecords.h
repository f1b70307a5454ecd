#pragma once

// Parameter records for the EXIF block tests and fuzzing: one that fills every directory, and
// comparison of the EXIF fields of two records.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/ExifFields.h"
#include "metadata/ImageParams.h"
#include "metadata/MemoryStream.h"
#include "metadata/TiffTypes.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn::test {

// A maker note of the plain layout: one SHORT held in its entry and one block of bytes.
inline std::vector<uint8_t> PlainMakerNote() {
    TMemoryStream note;
    note.WriteU16(2, true);
    note.WriteU16(1, true);
    note.WriteU16(kTiffShort, true);
    note.WriteU32(1, true);
    note.WriteU32(7, true);
    note.WriteU16(2, true);
    note.WriteU16(kTiffUndefined, true);
    note.WriteU32(10, true);
    note.WriteU32(30, true);
    note.WriteU32(0, true);
    note.Write("0123456789", 10);
    return note.Vector();
}

// Every directory of the block holds something: IFD0 texts, resolutions and arrays, optional
// EXIF fields through their setters, a comment, a maker note and the GPS directory.
inline void FillExifRecord(TImageParams& p) {
    p.HasExif = true;
    p.ImageDescription = "A lake at dawn";
    p.TiffImageDescription = p.ImageDescription;
    p.Make = "Kelvo";
    p.Model = "Camera One";
    p.SetXResolution(72);
    p.SetYResolution(72);
    p.SetOrientation(1);
    p.Software = "Kelvo Notebook";
    p.Rating = 3;
    p.XPTitle = u"Озеро";
    p.XPKeywords = u"lake;dawn";
    p.Artist = "A. Person";
    p.DateTime = "2024:05:06 07:08:09";
    p.WhitePoint = {0.3127, 0.329};
    p.YCbCrPositioning = 1;
    p.ReferenceBlackWhite = {0, 255, 128, 255, 128, 255};
    p.Copyright = "(c) A. Person";
    p.SetExposureTime(1.0 / 250);
    p.SetFNumber(2.8);
    p.SetExposureProgram(2);
    p.ISOSpeedRatings = {200, 0};
    p.ExifVersion = "0230";
    p.DateTimeOriginal = "2024:05:06 07:08:09";
    p.DateTimeDigitized = "2024:05:06 07:08:09";
    p.SetShutterSpeedValue(7.965784);
    p.SetApertureValue(2.970854);
    p.SetBrightnessValue(-1.25);
    p.SetExposureBiasValue(-0.3333333333);
    p.SetMaxApertureValue(2.8);
    p.SetMeteringMode(5);
    p.SetFlash(16);
    p.SetFocalLength(35);
    p.SubsecTimeOriginal = "42";
    p.FlashPixVersion = "0100";
    p.SetColorSpace(1);
    p.SetPixelXDimension(4000);
    p.SetPixelYDimension(3000);
    p.SetFocalPlaneXResolution(5000.5);
    p.SetFileSource(3);
    p.SetSceneType(1);
    p.ExposureMode = 0;
    p.WhiteBalance = 1;
    p.DigitalZoomRatio = 1.5;
    p.FocalLengthIn35mmFilm = 52;
    p.SceneCaptureType = 0;
    p.Contrast = 0;
    p.ImageUniqueID = "0123456789ABCDEF0123456789ABCDEF";
    p.UserCommentCode = std::string("UNICODE\0", 8);
    p.UserComment = u"Утро";
    p.MakerNote.ReadMakerNote(PlainMakerNote(), 0, true);
    p.GPSVersionID = "2.2.0.0";
    p.GPSLatitudeRef = "N";
    p.GPSLatitude = {59, 56, 12.5};
    p.GPSLongitudeRef = "E";
    p.GPSLongitude = {30, 18, 0.25};
    p.GPSAltitudeRef = "1";
    p.GPSAltitude = 12.5;
    p.GPSTimeStamp = {7, 8, 9};
    p.GPSSatellites = "7 satellites";
    p.GPSMapDatum = "WGS-84";
    p.GPSDateStamp = "2024:05:06";
}

// A maker note of the default layout: a count and one SHORT entry.
inline std::vector<uint8_t> SmallMakerNote() {
    return {1, 0, 0x01, 0x00, 3, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0};
}

// Gives every field of the table a present value of its kind that depends on `seed`, as it
// stands (optional fields are not marked in ExifTagSet).
inline void FillExifFields(TImageParams& params, int seed) {
    int n = seed;
    for (const TExifField& field : kExifFields) {
        ++n;
        std::visit(
            [&](auto target) {
                using T = decltype(target);
                if constexpr (std::is_same_v<T, std::string*>) {
                    *target = std::string(field.Name) + std::to_string(n);
                } else if constexpr (std::is_same_v<T, std::u16string*>) {
                    *target = u"\u0424" + std::u16string(1, char16_t(n));
                } else if constexpr (std::is_same_v<T, TTagsHandler*>) {
                    target->ReadMakerNote(SmallMakerNote(), 100, true);
                } else {
                    for (auto& v : target)
                        v = n + 0.5 * (std::is_same_v<T, std::span<double>>);
                }
            },
            field.RefIn(params));
    }
}

// A picture with a horizontal and a vertical gradient, so that turns and mirrors show.
inline TImageBitmap GradientPicture(int width, int height) {
    TImageBitmap picture(width, height, TPixelFormat::Rgb24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.SetPixel(x, y,
                             {static_cast<uint8_t>(255 * x / width),
                              static_cast<uint8_t>(255 * y / height), 128});
        }
    }
    return picture;
}

// Every EXIF and GPS field of the two records is equal (and their present-tag sets), except the
// fields named in `differing`, which must differ: the caller checks how.
inline void ExpectSameExifFields(const TImageParams& a, const TImageParams& b,
                                 std::initializer_list<std::string_view> differing = {}) {
    for (const TExifField& field : kExifFields) {
        const TExifFieldRef x = field.RefIn(a);
        const TExifFieldRef y = field.RefIn(b);
        const bool same = std::visit(
            [&](auto value) {
                using T = decltype(value);
                const T other = std::get<T>(y);
                if constexpr (std::is_same_v<T, TTagsHandler*>) {
                    return value->Directory().Vector() == other->Directory().Vector();
                } else if constexpr (std::is_pointer_v<T>) {
                    return *value == *other;
                } else {
                    return std::equal(value.begin(), value.end(), other.begin());
                }
            },
            x);
        const bool expectedToDiffer =
            std::find(differing.begin(), differing.end(), field.Name) != differing.end();
        EXPECT_EQ(same, !expectedToDiffer) << field.Name;
    }
    EXPECT_EQ(a.ExifTagSet, b.ExifTagSet);
    EXPECT_EQ(a.TiffOrientation, b.TiffOrientation);
}

}  // namespace kn::test
