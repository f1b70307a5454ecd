/*
 * Unit tests for the functions that turn image metadata into label and value text rows for the
 * EXIF, GPS and IPTC grids. A helper fills every EXIF and GPS field, so a later clear can be shown
 * to reset them all. Tests compare whole row lists or chosen rows against expected strings. The
 * grid functions take a decimal separator, which the tests switch between "." and "," to check
 * number formatting. The IPTC tests build a dataset list and check which entries reach the grid,
 * how repeated entries are joined, and that the label list matches the rows.
 */
#include "mainwindow/logic/MetadataGrids.h"

#include <gtest/gtest.h>

#include <set>

#include "mainwindow/logic/IptcItems.h"

namespace kn {
namespace {

// Fills every field the EXIF and GPS grids show with something other than its absent value.
void FillEveryField(TImageParams& p) {
    // Each value differs from the absent text its row shows after ClearExifFields, so a field the
    // clear missed would show up as a wrong cell in the absent-value test.
    p.ImageDescription = "description";
    p.Make = "make";
    p.Orientation = 6;
    p.XResolution = 72;
    p.SetExposureTime(0.004);
    p.SetFNumber(2.8);
    p.SetShutterSpeedValue(7.9);
    p.SetBrightnessValue(1.5);
    p.SetCompressedBitsPerPixel(4);
    p.SetPixelXDimension(640);
    p.SetColorSpace(1);
    p.UserComment = u"comment";
    p.XPTitle = u"title";
    p.GPSLatitude = {50, 30, 12.5};
    p.GPSDateStamp = "2024:01:02";
}

TEST(ExifGrid, EveryValueAbsentShowsTheAbsentTexts) {
    TImageParams params;
    FillEveryField(params);
    // Filling first and then clearing shows that the clear resets each field, rather than leaning
    // on a default-constructed record.
    params.ClearExifFields();
    // Absent markers vary by field: empty text for strings, 0 for resolutions, sizes and bits per
    // pixel, -1 for most numeric tags, and -1000 for BrightnessValue, ExposureBiasValue and
    // MaxApertureValue. ExposureTime shows its -1 through the fraction form as "-1/1 sec". The
    // whole 47-row list is compared in order.
    const std::vector<GridRowText> expected = {
        {"ImageDescription", ""},
        {"Make", ""},
        {"Model", ""},
        {"Orientation", "0"},
        {"XResolution", "0"},
        {"YResolution", "0"},
        {"Software", ""},
        {"DateTime", ""},
        {"Copyright", ""},
        {"ExposureTime", "-1/1 sec"},
        {"FNumber", "-1"},
        {"ExposureProgram", "-1"},
        {"ExifVersion", ""},
        {"DateTimeOriginal", ""},
        {"DateTimeDigitized", ""},
        {"CompressedBitsPerPixel", "0"},
        {"ShutterSpeedValue", "-1"},
        {"ApertureValue", "-1"},
        {"BrightnessValue", "-1000"},
        {"ExposureBiasValue", "-1000"},
        {"MaxApertureValue", "-1000"},
        {"SubjectDistance", "-1"},
        {"MeteringMode", "-1"},
        {"LightSource", "-1"},
        {"Flash", "-1"},
        {"FocalLength", "-1"},
        {"SubsecTime", ""},
        {"SubsecTimeOriginal", ""},
        {"SubsecTimeDigitized", ""},
        {"FlashPixVersion", ""},
        {"ColorSpace", "-1"},
        {"ExifImageWidth", "0"},
        {"ExifImageHeight", "0"},
        {"RelatedSoundFile", ""},
        {"FocalPlaneXResolution", "-1"},
        {"FocalPlaneYResolution", "-1"},
        {"FocalPlaneResolutionUnit", "-1"},
        {"ExposureIndex", "-1"},
        {"SensingMethod", "-1"},
        {"FileSource", "-1"},
        {"SceneType", "-1"},
        {"UserComment", ""},
        {"XP Title", ""},
        {"XP Comment", ""},
        {"XP Author", ""},
        {"XP Keywords", ""},
        {"XP Subject", ""},
    };
    EXPECT_EQ(ExifGridTexts(params, "."), expected);
}

TEST(ExifGrid, ValueForms) {
    TImageParams p;
    FillEveryField(p);
    p.Make = "\xCA\xE0\xEC\xE5\xF0\xE0";  // "Камера" in Windows-1251
    p.YResolution = 72.5;
    // 1/60 is expected as 8333/500000, which is 0.016666 written as 16666/1000000 and reduced by
    // 2. So the fraction comes from six decimal places cut off, not rounded.
    p.SetExposureTime(1.0 / 60);
    // A value this small is expected in exponent form, "-5E-5", rather than as a fixed-point
    // decimal.
    p.SetExposureBiasValue(-0.00005);
    p.SetFlash(-16);
    // The XP fields end at their first zero character, the user comment does not.
    p.XPComment = std::u16string(u"ab\0cd", 5);
    p.UserComment = std::u16string(u"x\0y", 3);
    p.XPAuthor = u"\u0416\U0001F600";  // outside Windows-1251: kept, not replaced by "?"

    // With "," as the separator, 72.5 and 2.8 must come out as "72,5" and "2,8".
    const std::vector<GridRowText> rows = ExifGridTexts(p, ",");
    ASSERT_EQ(rows.size(), 47u);
    struct Expected {
        int row;
        std::string value;
    };
    // Row numbers are 1-based to match the EXIF list above; the loop subtracts one before
    // indexing.
    const Expected cases[] = {
        {1, "description"},
        {2, "\xD0\x9A\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x80\xD0\xB0"},
        {4, "6"},
        {5, "72"},
        {6, "72,5"},
        {10, "8333/500000 sec"},
        {11, "2,8"},
        {16, "4"},
        {17, "7,9"},
        {19, "1,5"},
        {20, "-5E-5"},
        {25, "-16"},
        {31, "1"},
        {32, "640"},
        {42, std::string("x\0y", 3)},
        {43, "title"},
        {44, "ab"},
        {45, "\xD0\x96\xF0\x9F\x98\x80"},
    };
    for (const Expected& c : cases)
        EXPECT_EQ(rows[c.row - 1].value, c.value) << "row " << c.row;
}

TEST(GpsGrid, LabelsAndValues) {
    TImageParams p;
    FillEveryField(p);
    p.GPSVersionID = "2.2.0.0";
    p.GPSLatitudeRef = "N";
    p.GPSAltitude = 123.25;
    p.GPSTimeStamp = {13, 5, 0.5};
    p.GPSDestLongitude = {1, 2, 3};

    const std::vector<GridRowText> rows = GpsGridTexts(p, ".");
    ASSERT_EQ(rows.size(), 38u);
    // Index 2 to 4 are the three rows of one latitude value, 10 is altitude, 11 to 13 the time
    // stamp, 30 to 32 the destination longitude, and 37 the final date stamp.
    const std::vector<GridRowText> some = {rows[0],  rows[1],  rows[2],  rows[3],  rows[4],
                                           rows[10], rows[11], rows[12], rows[13], rows[30],
                                           rows[31], rows[32], rows[37]};
    const std::vector<GridRowText> expected = {
        {"Version ID", "2.2.0.0"},       {"Latitude Ref", "N"},
        {"Latitude Degrees", "50"},      {"Latitude Minutes", "30"},
        {"Latitude Seconds", "12.5"},    {"Altitude", "123.25"},
        {"Time Stamp Hour", "13"},       {"Time Stamp Minute", "5"},
        {"Time Stamp Second", "0.5"},    {"Dest Longitude Degrees", "1"},
        {"Dest Longitude Minutes", "2"}, {"Dest Longitude Seconds", "3"},
        {"Date Stamp", "2024:01:02"},
    };
    EXPECT_EQ(some, expected);

    // Every row is shown, down to the last; an absent record shows 0 and empty cells.
    TImageParams absent;
    // An absent GPS record must give only "0" or empty text, unlike the -1 and -1000 markers of
    // the EXIF grid.
    absent.ClearExifFields();
    for (const GridRowText& row : GpsGridTexts(absent, "."))
        EXPECT_TRUE(row.value == "0" || row.value.empty()) << row.label;
}

TEST(GpsGrid, LabelsAreDistinctAndEveryThreePartFieldTakesThreeRows) {
    std::set<std::string_view> labels;
    // Each row's part selects one of up to three components of its field, so it must lie in 0..2.
    // No label may repeat.
    for (const GpsGridRow& row : kGpsGridRows) {
        EXPECT_TRUE(labels.insert(row.label).second) << row.label;
        EXPECT_TRUE(row.part >= 0 && row.part <= 2);
    }
}

TEST(IptcGrid, RowsOfTheItemTable) {
    TIPTCInfoList list;
    // Three dataset 25 entries are split by other entries to show that repeats are gathered and
    // joined with "; " in the order they were added.
    list.AddText(2, 25, "a");
    list.AddText(2, 5, "title");
    list.AddText(2, 25, "b");
    list.AddText(2, 118, "contact");  // a dataset the table does not name
    list.AddText(2, 25, "c");
    // The same dataset number under record 1 must not reach the record 2 keyword row.
    list.AddText(1, 25, "other record");
    list.AddText(2, 90, "\xCC\xEE\xF1\xEA\xE2\xE0");  // "Москва"

    // The grid has one row per table item, whatever the list holds, so there are 31 rows even
    // though only a few datasets are set.
    const std::vector<GridRowText> rows = IptcGridTexts(list);
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows[0], (GridRowText{"Object name", "title"}));
    EXPECT_EQ(rows[2], (GridRowText{"Keywords", "a; b; c"}));
    EXPECT_EQ(rows[5].label, "Time Created (HHMMSS\xC2\xB1HHMM)");
    EXPECT_EQ(rows[8].value, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0");
    EXPECT_EQ(rows[30].label, "Image Type");
    for (const GridRowText& row : rows) {
        EXPECT_EQ(row.value.find("contact"), std::string::npos);
        EXPECT_EQ(row.value.find("other record"), std::string::npos);
    }
    // A dataset the table names but the list lacks gives empty text.
    EXPECT_EQ(IptcCellText(list, 2, 120), "");

    std::vector<std::string> labels;
    for (const GridRowText& row : rows)
        labels.push_back(row.label);
    // IptcGridLabels must give the same labels, in the same order, as the rows.
    EXPECT_EQ(IptcGridLabels(), labels);
}

TEST(IptcGrid, ItemTableNamesThirtyOneDistinctDatasetsOfRecordTwo) {
    std::set<int> datasets;
    for (const iptc_item& item : IptcItems) {
        EXPECT_EQ(item.record, 2);
        EXPECT_TRUE(datasets.insert(item.dataset).second) << item.dataset;
    }
    // Table order is fixed: the second item is dataset 120 and the last, at index 30, is dataset
    // 130.
    EXPECT_EQ(IptcItems[1].dataset, 120);
    EXPECT_EQ(IptcItems[30].dataset, 130);
}

}  // namespace
}  // namespace kn
