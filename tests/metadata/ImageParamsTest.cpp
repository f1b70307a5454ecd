/*
 * Tests how TImageParams keeps its EXIF fields, the ExifTagSet that lists which optional fields
 * are present, and its writing settings consistent through setters, clearing, resetting, copying
 * and thumbnail creation. The kExifFields table drives most checks: each entry gives a field's
 * name, tag, directory, kind, count, absent value and member-pointer setters, and
 * IsExifFieldAbsent and SameField read a record through it. FakeOwner hands the record an image
 * and records the DPI values the record pushes back to it. test::FillExifFields with different
 * seeds makes two records differ in every field, so equality after a copy shows the field was
 * really copied.
 */
#include "metadata/ImageParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "metadata/ExifFields.h"
#include "platform/bitmap/ImageBitmap.h"
#include "tests/metadata/ExifRecords.h"

namespace kn {
namespace {

// Returns whatever image the test points it at, nullptr by default, and appends each DPI
// notification in call order. Tests can then check both the last value and how many notifications
// arrived.
class FakeOwner : public IImageParamsOwner {
public:
    const TImageBitmap* CurrentImage() const override { return image; }
    void DpiXChanged(int32_t dpi) override { viewDpiX.push_back(dpi); }
    void DpiYChanged(int32_t dpi) override { viewDpiY.push_back(dpi); }

    const TImageBitmap* image = nullptr;
    std::vector<int32_t> viewDpiX, viewDpiY;
};

// RefIn yields a variant view of one field in a record; the lambda receives the alternative held
// for a and asks b's view for the same type. Tag handlers compare by raw bytes and directory
// entries, other pointers by pointee, and the rest element by element.
bool SameField(const TExifField& field, const TImageParams& a, const TImageParams& b) {
    return std::visit(
        [&](auto x) {
            using T = decltype(x);
            // Both views come from the same field, so they hold the same alternative; std::get
            // would throw std::bad_variant_access otherwise.
            const T y = std::get<T>(field.RefIn(b));
            if constexpr (std::is_same_v<T, TTagsHandler*>) {
                return x->RawData() == y->RawData() &&
                       x->Directory().Vector() == y->Directory().Vector();
            } else if constexpr (std::is_pointer_v<T>) {
                return *x == *y;
            } else {
                // The four-iterator std::equal also fails on a length mismatch, not only on
                // differing elements.
                return std::equal(x.begin(), x.end(), y.begin(), y.end());
            }
        },
        field.RefIn(a));
}

// ExifTagSet is a vector compared with ==, so the expected tags must be listed in the order the
// record adds them.
std::vector<uint16_t> Tags(std::initializer_list<uint16_t> tags) {
    return tags;
}

// Checks the table itself: names are unique, each (directory, tag) pair is unique apart from
// UserCommentCode, optional fields sit only in the Exif directory, and lookup by name works for
// every entry.
TEST(ExifFieldTableTest, DescribesEveryFieldOnce) {
    std::set<std::string> names;
    std::set<std::pair<TExifDirectory, uint16_t>> tags;
    int optional = 0;
    for (const TExifField& field : kExifFields) {
        EXPECT_TRUE(names.insert(field.Name).second) << field.Name;
        // The user comment and its character code share their tag.
        if (std::string(field.Name) != "UserCommentCode") {
            EXPECT_TRUE(tags.insert({field.Directory, field.Tag}).second) << field.Name;
        }
        if (field.Optional()) {
            ++optional;
            EXPECT_EQ(field.Directory, TExifDirectory::Exif) << field.Name;
        }
        // Pointer equality: FindExifField must return the table entry itself, not a copy.
        EXPECT_EQ(FindExifField(field.Name), &field);
    }
    EXPECT_EQ(kExifFields.size(), 96u);  // every EXIF and GPS field of the record
    // 24 of the 96 fields are optional; only these are tracked in ExifTagSet.
    EXPECT_EQ(optional, 24);
    EXPECT_EQ(FindExifField("Orientation"), nullptr);  // a record member of its own

    // Spot checks of single entries, including absent values that are not zero, such as -1000 for
    // BrightnessValue and -1 for Rating.
    struct Row {
        const char* name;
        uint16_t tag;
        TExifDirectory directory;
        TExifFieldKind kind;
        int count;
        double absent;
    } rows[] = {
        {"BrightnessValue", 0x9203, TExifDirectory::Exif, TExifFieldKind::Real, 1, -1000},
        {"PixelXDimension", 0xA002, TExifDirectory::Exif, TExifFieldKind::Integer, 1, 0},
        {"ISOSpeedRatings", 0x8827, TExifDirectory::Exif, TExifFieldKind::Integer, 2, 0},
        {"ReferenceBlackWhite", 0x0214, TExifDirectory::Ifd0, TExifFieldKind::Real, 6, -1},
        {"Rating", 0x4746, TExifDirectory::Ifd0, TExifFieldKind::Integer, 1, -1},
        {"XPKeywords", 0x9C9E, TExifDirectory::Ifd0, TExifFieldKind::WideText, 1, 0},
        {"GPSDestLongitude", 22, TExifDirectory::Gps, TExifFieldKind::Real, 3, 0},
        {"GPSDateStamp", 29, TExifDirectory::Gps, TExifFieldKind::Text, 1, 0},
        {"MakerNote", 0x927C, TExifDirectory::Exif, TExifFieldKind::MakerNote, 1, 0},
    };
    for (const Row& row : rows) {
        const TExifField* field = FindExifField(row.name);
        // ASSERT stops this test before the null pointer is dereferenced below.
        ASSERT_NE(field, nullptr) << row.name;
        EXPECT_EQ(field->Tag, row.tag) << row.name;
        EXPECT_EQ(field->Directory, row.directory) << row.name;
        EXPECT_EQ(field->Kind, row.kind) << row.name;
        EXPECT_EQ(field->Count, row.count) << row.name;
        EXPECT_EQ(field->Absent, row.absent) << row.name;
    }
}

TEST(ImageParamsTest, SettersKeepExifTagSetInStep) {
    for (const TExifField& field : kExifFields) {
        if (!field.Optional())
            continue;
        TImageParams params;
        // Calls whichever setter the field has; an integer setter gets the value truncated toward
        // zero.
        auto set = [&](double v) {
            if (field.SetReal)
                (params.*field.SetReal)(v);
            if (field.SetInteger)
                (params.*field.SetInteger)(static_cast<int32_t>(v));
        };
        // A present value that differs from the absent one: absent 0 gives 7, absent -1000 gives
        // -997, absent -1 gives 2. Adding 1 below yields a second, still present value.
        const double present = field.Absent == 0 ? 7 : field.Absent + 3;
        set(present);
        EXPECT_EQ(params.ExifTagSet, Tags({field.Tag})) << field.Name;
        EXPECT_FALSE(IsExifFieldAbsent(field, params)) << field.Name;
        set(present + 1);
        // Setting a second present value must not add the tag twice.
        EXPECT_EQ(params.ExifTagSet, Tags({field.Tag})) << field.Name;
        set(field.Absent);
        EXPECT_TRUE(params.ExifTagSet.empty()) << field.Name;
        EXPECT_TRUE(IsExifFieldAbsent(field, params)) << field.Name;
    }

    TImageParams params;
    params.SetFNumber(2.8);
    params.SetBrightnessValue(-1);       // its absent value is -1000
    params.SetExposureTime(-0.9999999);  // no tolerance
    params.SetPixelXDimension(0);
    params.SetCompressedBitsPerPixel(-1);
    // The order follows the setter calls, not the tag numbers. PixelXDimension set to 0, its
    // absent value, adds nothing, while CompressedBitsPerPixel at -1 counts, since its absent
    // value is 0.
    EXPECT_EQ(params.ExifTagSet, Tags({33437, 37379, 33434, 37122}));
    params.SetFNumber(-1);
    EXPECT_EQ(params.ExifTagSet, Tags({37379, 33434, 37122}));
    // Setting the absent value drops the tag but still stores the value.
    EXPECT_EQ(params.FNumber, -1);
}

TEST(ImageParamsTest, ClearingMakesEveryFieldAbsent) {
    TImageParams params;
    for (const TExifField& field : kExifFields) {
        EXPECT_TRUE(IsExifFieldAbsent(field, params)) << "new record: " << field.Name;
    }
    // Seed 10 makes every field present, so the clearing below has something to undo in each one.
    test::FillExifFields(params, 10);
    for (const TExifField& field : kExifFields) {
        EXPECT_FALSE(IsExifFieldAbsent(field, params)) << "filled: " << field.Name;
    }
    params.SetFNumber(4);
    params.HasExif = true;
    // SetOrientation also sets TiffOrientation, which is why that value survives the clearing
    // checked below.
    params.SetOrientation(6);
    params.ExifThumbnail = std::make_unique<TImageBitmap>(4, 3, TPixelFormat::Rgb24);

    params.ClearExifFields();
    for (const TExifField& field : kExifFields) {
        EXPECT_TRUE(IsExifFieldAbsent(field, params)) << "cleared: " << field.Name;
    }
    EXPECT_TRUE(params.ExifTagSet.empty());
    EXPECT_FALSE(params.HasExif);
    EXPECT_EQ(params.ExifThumbnail, nullptr);
    EXPECT_EQ(params.Orientation, 0);
    EXPECT_EQ(params.TiffOrientation, 6);  // the writer still puts it in tag 274
    EXPECT_EQ(params.MakerNote.RawLength(), 0);
    // The absent values, as the readers and writers rely on them.
    EXPECT_EQ(params.BrightnessValue, -1000);
    EXPECT_EQ(params.CompressedBitsPerPixel, 0);
    EXPECT_EQ(params.ISOSpeedRatings, (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(params.PrimaryChromaticities[5], -1);
    EXPECT_EQ(params.GPSLatitude, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(params.XResolution, 0);
    EXPECT_EQ(params.YCbCrPositioning, -1);
}

TEST(ImageParamsTest, ClearingRemovesOnlyTheFirstExifSegment) {
    TImageParams params;
    // Explicit lengths keep the embedded zero bytes; built from the bare literals the strings
    // would stop at the first zero.
    const std::string exif1("Exif\0\0first", 11), exif2("Exif\0\0second", 12);
    const std::string xmp = "http://ns.adobe.com/xap/1.0/";
    const auto add = [&](uint8_t marker, const std::string& s) {
        params.MarkerList.AppendSegment(marker, reinterpret_cast<const uint8_t*>(s.data()),
                                        s.size());
    };
    add(0xE1, xmp);
    add(0xE2, exif1);  // not an APP1
    add(0xE1, exif1);
    add(0xE1, exif2);
    // Only the first APP1 segment starting with the Exif header goes: the XMP APP1, the APP2 with
    // the same bytes and the second Exif APP1 remain, leaving [xmp, exif1 as APP2, exif2].
    params.ClearExifFields();
    ASSERT_EQ(params.MarkerList.Count(), 3);
    EXPECT_EQ(params.MarkerList.MarkerTypeOf(1), 0xE2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(params.MarkerList.DataOf(2)),
                          params.MarkerList.LengthOf(2)),
              exif2);
}

// With an owner, ResetDefaults sets both DPIs to 300 and notifies the owner, and takes Width and
// Height from the owner's image, here 40x30. Writing settings and metadata return to their
// defaults either way.
TEST(ImageParamsTest, ResetDefaultsWithAndWithoutOwner) {
    const TImageBitmap image(40, 30, TPixelFormat::Rgb24);
    FakeOwner owner;
    owner.image = &image;
    TImageParams params(&owner);
    params.JpegQuality = 20;
    params.PngCompression = 9;
    params.XmpPacket = "<x/>";
    params.JpegWarningCount = 2;
    params.SetDpiX(72);
    params.IptcInfo.AddText(2, 5, "t");
    params.ColorMap.resize(4);
    params.ExifThumbnail = std::make_unique<TImageBitmap>();
    // Drops the notification from SetDpiX(72), so the check after the reset sees only the reset's
    // own notification.
    owner.viewDpiX.clear();

    params.ResetDefaults();
    EXPECT_EQ(params.DpiX, 300);
    EXPECT_EQ(params.DpiY, 300);
    EXPECT_EQ(owner.viewDpiX, std::vector<int32_t>{300});
    EXPECT_EQ(params.XResolution, 0);
    EXPECT_EQ(params.YResolution, 0);
    EXPECT_EQ(params.Width, 40);
    EXPECT_EQ(params.Height, 30);
    EXPECT_EQ(params.TiffOrientation, 1);
    EXPECT_EQ(params.Orientation, 0);
    EXPECT_EQ(params.JpegQuality, 80);
    EXPECT_EQ(params.PngCompression, 5);
    EXPECT_FALSE(params.HasExif);
    EXPECT_EQ(params.ExifThumbnail, nullptr);
    EXPECT_TRUE(params.XmpPacket.empty());
    EXPECT_EQ(params.IptcInfo.Count(), 0);
    // The emptied IPTC list counts as changed by the user, as it no longer matches any parsed
    // segment.
    EXPECT_TRUE(params.IptcInfo.UserChanged());
    EXPECT_TRUE(params.ColorMap.empty());
    EXPECT_EQ(params.JpegWarningCount, 2);  // the reader's report is not a setting
    EXPECT_EQ(params.IcoSizes[0], (TIcoSize{64, 64}));
    EXPECT_EQ(params.IcoSizes[1], (TIcoSize{0, 0}));
    EXPECT_EQ(params.IcoBitCount[0], 8);
    EXPECT_EQ(params.GifVersion, "GIF89a");
    EXPECT_EQ(params.TgaDate,
              std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));

    // A record made without an owner starts with zero size and DPI, and ResetDefaults has no image
    // or view to take them from.
    TImageParams loose;
    EXPECT_EQ(loose.Width, 0);
    EXPECT_EQ(loose.DpiX, 0);
    loose.Width = 12;
    loose.SetDpiX(96);
    loose.SetDpiY(97);
    loose.JpegQuality = 10;
    loose.ResetDefaults();
    // Without an owner, Width and the DPIs keep their values, yet XResolution is still cleared and
    // JpegQuality still reset.
    EXPECT_EQ(loose.Width, 12);
    EXPECT_EQ(loose.DpiX, 96);
    EXPECT_EQ(loose.DpiY, 97);
    EXPECT_EQ(loose.XResolution, 0);
    EXPECT_EQ(loose.JpegQuality, 80);
}

TEST(ImageParamsTest, ResetMetadataKeepsTheSettings) {
    TImageParams params;
    // Seed 3 makes every EXIF field present, so each absence checked at the end comes from
    // ResetMetadata.
    test::FillExifFields(params, 3);
    params.JpegQuality = 33;
    params.TiffDocumentName = "doc";
    params.XmpPacket = "<x/>";
    params.MarkerList.AppendSegment(0xFE, reinterpret_cast<const uint8_t*>("c"), 1);
    params.IptcInfo.AddText(2, 5, "t");
    // Clears the metadata (EXIF fields, TIFF document name, XMP, marker segments, IPTC) but keeps
    // writing settings such as JpegQuality.
    params.ResetMetadata();
    EXPECT_EQ(params.JpegQuality, 33);
    EXPECT_TRUE(params.TiffDocumentName.empty());
    EXPECT_TRUE(params.XmpPacket.empty());
    EXPECT_EQ(params.MarkerList.Count(), 0);
    EXPECT_EQ(params.IptcInfo.Count(), 0);
    for (const TExifField& field : kExifFields) {
        EXPECT_TRUE(IsExifFieldAbsent(field, params)) << field.Name;
    }
}

TEST(ImageParamsTest, ResolutionSetters) {
    FakeOwner owner;
    TImageParams params(&owner);
    params.SetXResolution(72.9);
    EXPECT_EQ(params.DpiX, 72);
    EXPECT_EQ(params.XResolution, 72.9);
    params.SetYResolution(299.72);
    EXPECT_EQ(params.DpiY, 299);
    EXPECT_EQ(params.YResolution, 299.72);
    params.SetDpiX(96);
    EXPECT_EQ(params.XResolution, 96.0);
    EXPECT_EQ(owner.viewDpiX.back(), 96);
    EXPECT_EQ(owner.viewDpiY.back(), 299);

    // Resolutions of damaged files never overflow the conversion.
    struct Case {
        double resolution;
        int32_t dpi;
    } cases[] = {
        {1e300, std::numeric_limits<int32_t>::max()},
        {-1e300, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()},
        {std::nan(""), 0},
        {-2.9, -2},
    };
    for (const Case& c : cases) {
        params.SetXResolution(c.resolution);
        EXPECT_EQ(params.DpiX, c.dpi) << c.resolution;
    }
}

TEST(ImageParamsTest, OrientationAndGroupSetters) {
    TImageParams params;
    // The two orientation setters each update both members, so either one can be read after
    // setting the other.
    params.SetOrientation(6);
    EXPECT_EQ(params.TiffOrientation, 6);
    params.SetTiffOrientation(3);
    EXPECT_EQ(params.Orientation, 3);

    // The group setters write the general member and each format-specific copy: index 1 in three
    // members sums to 3, count 4 in three members sums to 12.
    params.SetLoadIndex(1);
    EXPECT_EQ(params.ImageIndex + params.TiffImageIndex + params.GifImageIndex, 3);
    params.SetImageCount(4);
    EXPECT_EQ(params.ImageCount + params.TiffImageCount + params.GifImageCount, 12);
    params.SetAutoOrientation(true);
    EXPECT_TRUE(params.AutoOrientation && params.TiffAutoOrientation && params.JpegAutoOrientation);
    params.SetLoadEmbeddedThumbnail(true);
    EXPECT_TRUE(params.LoadEmbeddedThumbnail && params.JpegExifThumbnailMode);
}

// CopyAllFrom copies EXIF values and ExifTagSet as they are, metadata, settings, DPI with owner
// notifications and the IPTC flag. Orientation is taken from TiffOrientation, and the copy keeps
// its own owner.
TEST(ImageParamsTest, CopyAllFromCopiesEveryField) {
    FakeOwner owner;
    TImageParams source, copy(&owner);
    test::FillExifFields(source, 100);
    // A different seed, so every field of the copy differs from the source before the copy.
    test::FillExifFields(copy, 500);
    // The tag set is copied verbatim, not recomputed from the field values.
    source.ExifTagSet = {33437};  // a gap: FNumber holds a value but ExposureTime's tag is off
    source.HasExif = true;
    source.XmpPacket = "<x:xmpmeta/>";
    source.JpegQuality = 55;
    source.GifTransparentColor = {1, 2, 3};
    source.ColorMap = {{1, 2, 3}, {4, 5, 6}};
    source.SetDpiX(180);
    source.SetDpiY(200);
    // Called after SetDpiX, so DpiX stays 180 while XResolution becomes 180.5.
    source.SetXResolution(180.5);
    source.SetLoadIndex(2);
    source.TiffOrientation = 8;
    source.Orientation = 5;
    source.MarkerList.AppendSegment(0xFE, reinterpret_cast<const uint8_t*>("c"), 1);
    // One IPTC dataset: marker 0x1C, record 2, dataset 0x78, two-byte length 1, the text 'a', then
    // a zero pad byte.
    const uint8_t block[] = {0x1C, 0x02, 0x78, 0x00, 0x01, 'a', 0};
    ASSERT_TRUE(source.IptcInfo.ParseBlock(block, sizeof block));
    source.ExifThumbnail = std::make_unique<TImageBitmap>(3, 2, TPixelFormat::Rgb24);
    source.ExifThumbnail->SetPixel(0, 0, {9, 8, 7, 255});

    copy.CopyAllFrom(source);
    for (const TExifField& field : kExifFields) {
        EXPECT_TRUE(SameField(field, source, copy)) << field.Name;
    }
    EXPECT_EQ(copy.ExifTagSet, Tags({33437}));
    EXPECT_TRUE(copy.HasExif);
    EXPECT_EQ(copy.XmpPacket, source.XmpPacket);
    EXPECT_EQ(copy.JpegQuality, 55);
    EXPECT_EQ(copy.GifTransparentColor, (TRGB{1, 2, 3}));
    EXPECT_EQ(copy.ColorMap, source.ColorMap);
    EXPECT_EQ(copy.DpiX, 180);
    EXPECT_EQ(copy.DpiY, 200);
    EXPECT_EQ(copy.XResolution, 180.5);
    EXPECT_EQ(owner.viewDpiX.back(), 180);
    EXPECT_EQ(owner.viewDpiY.back(), 200);
    EXPECT_EQ(copy.TiffImageIndex, 2);
    EXPECT_EQ(copy.Orientation, 8);  // from TiffOrientation
    EXPECT_EQ(copy.MarkerList.Count(), 1);
    EXPECT_EQ(copy.IptcInfo.TextOf(0), "a");
    EXPECT_FALSE(copy.IptcInfo.UserChanged());  // carried over: the source's list is as parsed
    EXPECT_EQ(copy.Owner(), &owner);

    // The copy owns its thumbnail and its texts.
    ASSERT_NE(copy.ExifThumbnail, nullptr);
    EXPECT_EQ(*copy.ExifThumbnail, *source.ExifThumbnail);
    // Changing the copy's thumbnail and text must leave the source alone, which shows a deep copy.
    copy.ExifThumbnail->SetPixel(0, 0, {0, 0, 0, 255});
    copy.Make = "changed";
    EXPECT_EQ(source.ExifThumbnail->PixelAt(0, 0), (TRgba{9, 8, 7, 255}));
    EXPECT_NE(source.Make, "changed");

    // From a source without thumbnail the copy loses its own.
    TImageParams bare;
    // Copying from a fresh record makes every field of the copy absent again.
    copy.CopyAllFrom(bare);
    EXPECT_EQ(copy.ExifThumbnail, nullptr);
    EXPECT_EQ(copy.Orientation, 1);  // a fresh record's TiffOrientation
    for (const TExifField& field : kExifFields) {
        EXPECT_TRUE(IsExifFieldAbsent(field, copy)) << field.Name;
    }

    // Copying a record onto itself changes nothing but Orientation.
    source.CopyAllFrom(source);
    EXPECT_NE(source.ExifThumbnail, nullptr);
    EXPECT_EQ(source.IptcInfo.Count(), 1);
    EXPECT_FALSE(source.IptcInfo.UserChanged());
    EXPECT_EQ(source.Orientation, 8);
    TImageParams reference;
    test::FillExifFields(reference, 100);
    for (const TExifField& field : kExifFields) {
        const std::string name = field.Name;
        // SetDpiX and SetXResolution changed the source's resolutions after filling, so these two
        // no longer match the reference.
        if (name == "XResolution" || name == "YResolution")
            continue;
        EXPECT_TRUE(SameField(field, source, reference)) << field.Name;
    }
}

// Only writing settings carry over, TiffOrientation among them (Orientation follows it).
// GifTransparent, the EXIF Make and DpiX are not copied.
TEST(ImageParamsTest, CopySaveSettingsCopiesOnlyWritingSettings) {
    TImageParams source, copy;
    source.JpegQuality = 42;
    source.JpegProgressive = true;
    source.PngCompression = 9;
    source.TiffCompression = 5;
    source.TiffOrientation = 6;
    source.GifTransparent = true;
    source.Make = "Camera";
    source.SetDpiX(72);
    copy.CopySaveSettingsFrom(source);
    EXPECT_EQ(copy.JpegQuality, 42);
    EXPECT_TRUE(copy.JpegProgressive);
    EXPECT_EQ(copy.PngCompression, 9);
    EXPECT_EQ(copy.TiffCompression, 5);
    EXPECT_EQ(copy.TiffOrientation, 6);
    EXPECT_EQ(copy.Orientation, 6);
    EXPECT_FALSE(copy.GifTransparent);
    EXPECT_TRUE(copy.Make.empty());
    EXPECT_EQ(copy.DpiX, 0);
}

TEST(ImageParamsTest, MakeExifThumbnail) {
    // Each case yields a thumbnail 160 wide with height = height * 160 / width, kept between 1 and
    // kMaxSide. 4000x3000 gives 120, 100x50 gives 80, 3000x1 gives 0.05 raised to 1, and 1x1000
    // gives 160000 cut to kMaxSide.
    struct Case {
        int width, height;
        int thumbWidth, thumbHeight;
    } cases[] = {
        {4000, 3000, 160, 120},
        {100, 50, 160, 80},                      // small images are enlarged
        {3000, 1, 160, 1},                       // never 0
        {1, 1000, 160, TImageBitmap::kMaxSide},  // never beyond what a bitmap may be
    };
    for (const Case& c : cases) {
        const TImageBitmap image(c.width, c.height, TPixelFormat::Rgb24);
        FakeOwner owner;
        owner.image = &image;
        TImageParams params(&owner);
        params.MakeExifThumbnail();
        ASSERT_NE(params.ExifThumbnail, nullptr);
        EXPECT_EQ(params.ExifThumbnail->Width(), c.thumbWidth) << c.width << "x" << c.height;
        EXPECT_EQ(params.ExifThumbnail->Height(), c.thumbHeight) << c.width << "x" << c.height;
    }
}

// An existing thumbnail object is reused and resized rather than replaced, and the owner's image
// stays as it was.
TEST(ImageParamsTest, MakeExifThumbnailReplacesOrKeepsTheThumbnail) {
    TImageBitmap image(320, 240, TPixelFormat::Rgb24);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x)
            image.SetPixel(x, y, {200, 100, 50, 255});
    }
    FakeOwner owner;
    owner.image = &image;
    TImageParams params(&owner);
    params.ExifThumbnail = std::make_unique<TImageBitmap>(8, 8, TPixelFormat::Rgb24);
    const TImageBitmap* kept = params.ExifThumbnail.get();
    params.MakeExifThumbnail();
    EXPECT_EQ(params.ExifThumbnail.get(), kept);
    EXPECT_EQ(params.ExifThumbnail->Width(), 160);
    // The image is one colour, so the centre pixel matches whatever scaling filter is used.
    EXPECT_EQ(params.ExifThumbnail->PixelAt(80, 60), (TRgba{200, 100, 50, 255}));
    EXPECT_EQ(image.Width(), 320);  // the source is not changed

    // An owner without an image, or with an empty one: an empty thumbnail when there was
    // none, the old one kept otherwise.
    const TImageBitmap empty;
    // Covers both an owner without an image and an empty image: a fresh record gets an empty
    // thumbnail, and the 160-wide thumbnail made earlier stays as it was.
    for (const TImageBitmap* ownerImage : {static_cast<const TImageBitmap*>(nullptr), &empty}) {
        owner.image = ownerImage;
        TImageParams fresh(&owner);
        fresh.MakeExifThumbnail();
        ASSERT_NE(fresh.ExifThumbnail, nullptr);
        EXPECT_TRUE(fresh.ExifThumbnail->Empty());
        params.MakeExifThumbnail();
        EXPECT_EQ(params.ExifThumbnail->Width(), 160);
    }

    // A record without owner has no image to take.
    TImageParams loose;
    loose.MakeExifThumbnail();
    ASSERT_NE(loose.ExifThumbnail, nullptr);
    EXPECT_TRUE(loose.ExifThumbnail->Empty());
}

}  // namespace
}  // namespace kn
