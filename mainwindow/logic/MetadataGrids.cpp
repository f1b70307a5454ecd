/*
 * Builds the display text of the EXIF, GPS and IPTC grids from a record. Two fixed tables map each
 * grid row, in grid order, to a TImageParams field through a member pointer. ExifGridTexts and
 * GpsGridTexts walk their table and turn each member into text with std::visit; for EXIF rows the
 * row's form picks the format. An IPTC cell joins every item of one dataset with "; ", and
 * IptcGridTexts works out the list's character-set reading once for all its rows.
 */
#include "mainwindow/logic/MetadataGrids.h"

#include "mainwindow/logic/ExposureFraction.h"
#include "mainwindow/logic/FloatText.h"
#include "mainwindow/logic/IptcItems.h"
#include "metadata/IptcText.h"
#include "platform/base/CodePage.h"
#include "platform/base/UnicodeText.h"

namespace kn {

namespace {

using P = TImageParams;
using F = GridValueForm;

// One visitor made from several lambdas, so std::visit calls the lambda whose parameter matches
// the member-pointer type the variant holds.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the braced Overloaded{...} form deduce its base classes from the lambdas it is given.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The alternative held in row.member picks the conversion. For UTF-16 fields the flag passed to
// Utf16ToUtf8 is true only on WideToZero rows (the XP fields), so UserComment and the XP rows
// handle zero characters differently. Integer rows ignore the separator.
std::string ExifValueText(const ExifGridRow& row, const P& params, std::string_view separator) {
    return std::visit(
        Overloaded{
            [&](std::string P::*m) { return MetadataTextToUtf8(params.*m); },
            [&](std::u16string P::*m) { return Utf16ToUtf8(params.*m, row.form == F::WideToZero); },
            [&](double P::*m) {
                // Only the ExposureTime row has this form, so only that number shows as an
                // exposure with " sec"; every other double row goes through FormatGeneralFloat
                // with the grid's separator.
                if (row.form == F::Exposure)
                    return FormatExposureTime(params.*m) + " sec";
                return FormatGeneralFloat(params.*m, separator);
            },
            [&](int32_t P::*m) { return FormatInteger(params.*m); },
        },
        row.member);
}

// String and double members ignore row.part, which the table sets to 0 for them. Only the
// three-element arrays use it.
std::string GpsValueText(const GpsGridRow& row, const P& params, std::string_view separator) {
    return std::visit(Overloaded{
                          [&](std::string P::*m) { return MetadataTextToUtf8(params.*m); },
                          [&](double P::*m) { return FormatGeneralFloat(params.*m, separator); },
                          [&](std::array<double, 3> P::*m) {
                              // row.part selects degrees or hours (0), minutes (1) or seconds (2);
                              // the table only holds 0 to 2, so the index stays inside the array.
                              return FormatGeneralFloat((params.*m)[row.part], separator);
                          },
                      },
                      row.member);
}

}  // namespace

// Table index + 1 is the grid row, so the order here is the grid's order. The 22 rows marked
// editable match the 22 entries of kExifGridEdits. The labels ExifImageWidth and ExifImageHeight
// show PixelXDimension and PixelYDimension.
const std::array<ExifGridRow, 47> kExifGridRows = {{
    {"ImageDescription", &P::ImageDescription, F::Text, true},
    {"Make", &P::Make, F::Text, true},
    {"Model", &P::Model, F::Text, true},
    {"Orientation", &P::Orientation, F::Integer, true},
    {"XResolution", &P::XResolution, F::Number, true},
    {"YResolution", &P::YResolution, F::Number, true},
    {"Software", &P::Software, F::Text, true},
    {"DateTime", &P::DateTime, F::Text, true},
    {"Copyright", &P::Copyright, F::Text, true},
    {"ExposureTime", &P::ExposureTime, F::Exposure, false},
    {"FNumber", &P::FNumber, F::Number, true},
    {"ExposureProgram", &P::ExposureProgram, F::Integer, true},
    {"ExifVersion", &P::ExifVersion, F::Text, true},
    {"DateTimeOriginal", &P::DateTimeOriginal, F::Text, true},
    {"DateTimeDigitized", &P::DateTimeDigitized, F::Text, true},
    {"CompressedBitsPerPixel", &P::CompressedBitsPerPixel, F::Number, false},
    {"ShutterSpeedValue", &P::ShutterSpeedValue, F::Number, false},
    {"ApertureValue", &P::ApertureValue, F::Number, false},
    {"BrightnessValue", &P::BrightnessValue, F::Number, false},
    {"ExposureBiasValue", &P::ExposureBiasValue, F::Number, false},
    {"MaxApertureValue", &P::MaxApertureValue, F::Number, false},
    {"SubjectDistance", &P::SubjectDistance, F::Number, false},
    {"MeteringMode", &P::MeteringMode, F::Integer, false},
    {"LightSource", &P::LightSource, F::Integer, false},
    {"Flash", &P::Flash, F::Integer, false},
    {"FocalLength", &P::FocalLength, F::Number, false},
    {"SubsecTime", &P::SubsecTime, F::Text, false},
    {"SubsecTimeOriginal", &P::SubsecTimeOriginal, F::Text, false},
    {"SubsecTimeDigitized", &P::SubsecTimeDigitized, F::Text, false},
    {"FlashPixVersion", &P::FlashPixVersion, F::Text, false},
    {"ColorSpace", &P::ColorSpace, F::Integer, false},
    {"ExifImageWidth", &P::PixelXDimension, F::Integer, true},
    {"ExifImageHeight", &P::PixelYDimension, F::Integer, true},
    {"RelatedSoundFile", &P::RelatedSoundFile, F::Text, true},
    {"FocalPlaneXResolution", &P::FocalPlaneXResolution, F::Number, false},
    {"FocalPlaneYResolution", &P::FocalPlaneYResolution, F::Number, false},
    {"FocalPlaneResolutionUnit", &P::FocalPlaneResolutionUnit, F::Integer, false},
    {"ExposureIndex", &P::ExposureIndex, F::Number, false},
    {"SensingMethod", &P::SensingMethod, F::Integer, false},
    {"FileSource", &P::FileSource, F::Integer, false},
    {"SceneType", &P::SceneType, F::Integer, false},
    {"UserComment", &P::UserComment, F::Wide, false},
    {"XP Title", &P::XPTitle, F::WideToZero, true},
    {"XP Comment", &P::XPComment, F::WideToZero, true},
    {"XP Author", &P::XPAuthor, F::WideToZero, true},
    {"XP Keywords", &P::XPKeywords, F::WideToZero, true},
    {"XP Subject", &P::XPSubject, F::WideToZero, true},
}};

// Latitude, Longitude, Time Stamp, Dest Latitude and Dest Longitude each take three consecutive
// rows over one array, with part 0, 1 and 2. Every other row names a whole field with part 0.
const std::array<GpsGridRow, 38> kGpsGridRows = {{
    {"Version ID", &P::GPSVersionID, 0},
    {"Latitude Ref", &P::GPSLatitudeRef, 0},
    {"Latitude Degrees", &P::GPSLatitude, 0},
    {"Latitude Minutes", &P::GPSLatitude, 1},
    {"Latitude Seconds", &P::GPSLatitude, 2},
    {"Longitude Ref", &P::GPSLongitudeRef, 0},
    {"Longitude Degrees", &P::GPSLongitude, 0},
    {"Longitude Minutes", &P::GPSLongitude, 1},
    {"Longitude Seconds", &P::GPSLongitude, 2},
    {"Altitude Ref", &P::GPSAltitudeRef, 0},
    {"Altitude", &P::GPSAltitude, 0},
    {"Time Stamp Hour", &P::GPSTimeStamp, 0},
    {"Time Stamp Minute", &P::GPSTimeStamp, 1},
    {"Time Stamp Second", &P::GPSTimeStamp, 2},
    {"Satellites", &P::GPSSatellites, 0},
    {"Status", &P::GPSStatus, 0},
    {"Measure Mode", &P::GPSMeasureMode, 0},
    {"DOP", &P::GPSDOP, 0},
    {"Speed Ref", &P::GPSSpeedRef, 0},
    {"Speed", &P::GPSSpeed, 0},
    {"Track Ref", &P::GPSTrackRef, 0},
    {"Track", &P::GPSTrack, 0},
    {"Img Direction Ref", &P::GPSImgDirectionRef, 0},
    {"Img Direction", &P::GPSImgDirection, 0},
    {"Map Datum", &P::GPSMapDatum, 0},
    {"Dest Latitude Ref", &P::GPSDestLatitudeRef, 0},
    {"Dest Latitude Degrees", &P::GPSDestLatitude, 0},
    {"Dest Latitude Minutes", &P::GPSDestLatitude, 1},
    {"Dest Latitude Seconds", &P::GPSDestLatitude, 2},
    {"Dest Longitude Ref", &P::GPSDestLongitudeRef, 0},
    {"Dest Longitude Degrees", &P::GPSDestLongitude, 0},
    {"Dest Longitude Minutes", &P::GPSDestLongitude, 1},
    {"Dest Longitude Seconds", &P::GPSDestLongitude, 2},
    {"Dest Bearing Ref", &P::GPSDestBearingRef, 0},
    {"Dest Bearing", &P::GPSDestBearing, 0},
    {"Dest Distance Ref", &P::GPSDestDistanceRef, 0},
    {"Dest Distance", &P::GPSDestDistance, 0},
    {"Date Stamp", &P::GPSDateStamp, 0},
}};

std::vector<GridRowText> ExifGridTexts(const TImageParams& params,
                                       std::string_view decimalSeparator) {
    // Result index i is table index i, which is grid row i + 1. The labels are copied because
    // GridRowText owns its strings.
    std::vector<GridRowText> rows;
    rows.reserve(kExifGridRows.size());
    for (const ExifGridRow& row : kExifGridRows)
        rows.push_back({std::string(row.label), ExifValueText(row, params, decimalSeparator)});
    return rows;
}

std::vector<GridRowText> GpsGridTexts(const TImageParams& params,
                                      std::string_view decimalSeparator) {
    std::vector<GridRowText> rows;
    rows.reserve(kGpsGridRows.size());
    for (const GpsGridRow& row : kGpsGridRows)
        rows.push_back({std::string(row.label), GpsValueText(row, params, decimalSeparator)});
    return rows;
}

// Cell text for one record/dataset pair: items appear in list order after the first one found. For
// example, keywords "a" at index 2, a caption at 3 and keywords "b" at 5 give "a; b".
std::string IptcCellText(const TIPTCInfoList& list, int record, int dataset,
                         const TIptcTextReading& reading) {
    const int32_t first = list.FindItem(record, dataset);
    // A negative index means the list has no item of this dataset, so the cell is empty.
    if (first < 0)
        return {};
    std::string cell = IptcItemText(list, first, reading);
    // Scans to the end of the list for each cell, because items of one dataset need not be next to
    // each other.
    for (int32_t k = first + 1; k < list.Count(); ++k) {
        if (list.RecordOf(k) == record && list.DatasetOf(k) == dataset) {
            cell += "; ";
            cell += IptcItemText(list, k, reading);
        }
    }
    return cell;
}

std::string IptcCellText(const TIPTCInfoList& list, int record, int dataset) {
    // Works the reading out again on each call; IptcGridTexts uses the other overload to do it
    // once for all 31 rows.
    return IptcCellText(list, record, dataset, IptcTextReadingOf(list));
}

std::vector<GridRowText> IptcGridTexts(const TIPTCInfoList& list) {
    const TIptcTextReading reading = IptcTextReadingOf(list);
    std::vector<GridRowText> rows;
    rows.reserve(IptcItems.size());
    for (const iptc_item& item : IptcItems)
        rows.push_back(
            {Cp1251ToUtf8(item.name), IptcCellText(list, item.record, item.dataset, reading)});
    return rows;
}

// Same labels and order as IptcGridTexts, without reading any list.
std::vector<std::string> IptcGridLabels() {
    std::vector<std::string> labels;
    labels.reserve(IptcItems.size());
    for (const iptc_item& item : IptcItems)
        labels.push_back(Cp1251ToUtf8(item.name));
    return labels;
}

}  // namespace kn
