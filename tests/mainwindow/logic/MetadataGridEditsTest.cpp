/*
 * Tests the round trip between the metadata grids and the image record. ExifGridTexts and
 * IptcGridTexts turn a TImageParams into one text per row; a test types over some cells, and
 * ExifGridToParams and IptcGridToParams store them back. The helpers fill a full camera record and
 * capture what the grid and writer see as a RecordView. They also rebuild IPTC lists through
 * BuildBlock and ParseBlock. Storing is expected to be all or nothing: a refused cell throws Error
 * naming the row and what it takes, and the record stays equal to its earlier view.
 */
#include "mainwindow/logic/MetadataGridEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "mainwindow/logic/GridCells.h"
#include "mainwindow/logic/IptcItems.h"
#include "mainwindow/logic/MetadataGrids.h"
#include "platform/base/CodePage.h"
#include "platform/base/Error.h"

namespace kn {
namespace {

// Whether the record's ExifTagSet holds tag. The tests pair 33437 with FNumber, 34850 with
// ExposureProgram, and 40962 and 40963 with the pixel dimensions.
bool Marked(const TImageParams& p, uint16_t tag) {
    return std::find(p.ExifTagSet.begin(), p.ExifTagSet.end(), tag) != p.ExifTagSet.end();
}

// A record as a camera file gives it, with values in every editable row.
void FillCameraRecord(TImageParams& p) {
    // Every editable row gets a non-empty value, so a typed change is visible against it. Numeric
    // fields are set through their Set calls rather than plain assignment.
    p.ImageDescription = "harbour";
    p.Make = "Canon";
    p.Model = "EOS";
    p.SetOrientation(1);
    p.SetXResolution(72);
    p.SetYResolution(72);
    p.Software = "fw 1.0";
    p.DateTime = "2024:05:01 10:11:12";
    p.Copyright = "me";
    p.SetExposureTime(0.004);
    p.SetFNumber(4);
    p.SetExposureProgram(2);
    p.ExifVersion = "0230";
    p.DateTimeOriginal = "2024:05:01 10:11:12";
    p.DateTimeDigitized = "2024:05:01 10:11:13";
    p.SetPixelXDimension(4000);
    p.SetPixelYDimension(3000);
    p.RelatedSoundFile = "snd.wav";
    // The XP fields are UTF-16 strings, while the grid shows them as UTF-8 text.
    p.XPTitle = u"title";
    p.XPComment = u"comment";
    p.XPAuthor = u"author";
    p.XPKeywords = u"keywords";
    p.XPSubject = u"subject";
    // HasExif is part of RecordView, so an edit that changed it would fail the before-and-after
    // comparisons.
    p.HasExif = true;
}

// Uses '.' as the separator and returns one text per row in order, so row n is at index n - 1.
std::vector<std::string> ShownCells(const TImageParams& p) {
    std::vector<std::string> cells;
    for (const GridRowText& row : ExifGridTexts(p, "."))
        cells.push_back(row.value);
    return cells;
}

// Everything a record holds that the EXIF grid and writer see.
struct RecordView {
    std::vector<std::string> shown;
    // With the tag marks, an edit that marks or unmarks a tag is caught even when the shown text
    // is the same.
    std::vector<uint16_t> tags;
    // These fields are not shown in the grid, so they are compared directly.
    int32_t tiffOrientation;
    int32_t dpiX, dpiY;
    bool hasExif;
    // Defaulted equality lets one check compare a whole record before and after a refused edit.
    bool operator==(const RecordView&) const = default;
};
RecordView ViewOf(const TImageParams& p) {
    return {ShownCells(p), p.ExifTagSet, p.TiffOrientation, p.DpiX, p.DpiY, p.HasExif};
}

// kExifGridRows must mark as editable exactly the rows GridCellEditable allows. kExifGridEdits
// must list those rows in the same ascending order.
TEST(ExifGridEdits, TheTableIsTheGridsEditableRows) {
    std::vector<int> editable;
    for (size_t i = 0; i < kExifGridRows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        EXPECT_EQ(kExifGridRows[i].editable, GridCellEditable(MetadataGrid::Exif, 1, row)) << row;
        if (kExifGridRows[i].editable)
            editable.push_back(row);
    }
    std::vector<int> edited;
    for (const ExifGridEdit& edit : kExifGridEdits) {
        edited.push_back(edit.row);
        // A text row stores into the field the grid shows.
        const ExifGridMember& shown = kExifGridRows[static_cast<size_t>(edit.row - 1)].member;
        // Only stores into a string or u16string member are checked against the member the row
        // displays. Other kinds of store are not compared here.
        if (const auto* text = std::get_if<std::string TImageParams::*>(&edit.store)) {
            EXPECT_EQ(std::get<std::string TImageParams::*>(shown), *text) << edit.row;
        }
        if (const auto* wide = std::get_if<std::u16string TImageParams::*>(&edit.store)) {
            EXPECT_EQ(std::get<std::u16string TImageParams::*>(shown), *wide) << edit.row;
        }
    }
    EXPECT_EQ(edited, editable);
}

// One cell typed over the camera record; the grid then shows `shown` in that row.
TEST(ExifGridEdits, EachEditableRowStoresWhatIsTyped) {
    // The shown text is what the grid formats after storing. For example, $8 and 0x3 read as
    // hexadecimal orientations, 1/3 becomes 0.333333333333333, 1.4E1 shows as 14, and an emptied
    // orientation, resolution or exposure program shows 0.
    const struct {
        int row;
        const char* typed;
        const char* shown;
    } cases[] = {
        {1, "A quiet bay", "A quiet bay"},
        {1, "", ""},
        {2, "Nikon", "Nikon"},
        {2, "Дом", "Дом"},
        {2, "José Núñez", "José Núñez"},  // any script: stored as UTF-8
        {3, "Αθήνα 東京", "Αθήνα 東京"},
        {4, "$8", "8"},
        {4, "0x3", "3"},
        {5, "1/3", "0.333333333333333"},
        {9, "© Müller", "© Müller"},
        {3, "D1X", "D1X"},
        {4, "6", "6"},
        {4, "", "0"},
        // The resolutions are read as decimals, as the grid shows them.
        {5, "300", "300"},
        {5, "72.5", "72.5"},
        {5, "299.9994", "299.9994"},
        {5, " 96 ", "96"},
        {5, "", "0"},  // an emptied cell stores 0, the absent resolution
        {8, "", ""},
        {8, "    :  :     :  :  ", "    :  :     :  :  "},  // EXIF's unknown date
        {14, "2024:02:29 23:59:59", "2024:02:29 23:59:59"},
        {6, "72.5", "72.5"},
        {7, "GIMP", "GIMP"},
        {8, "2025:01:01 00:00:00", "2025:01:01 00:00:00"},
        {9, "(c) Kelvo", "(c) Kelvo"},
        {11, "2.8", "2.8"},
        {11, "-1", "-1"},
        {11, " 5.6 ", "5.6"},
        {11, "1.4E1", "14"},
        {12, "3", "3"},
        {12, "", "0"},
        {13, "0232", "0232"},
        {14, "2023:12:31 23:59:59", "2023:12:31 23:59:59"},
        {15, "", ""},
        {32, "6000", "6000"},
        {32, "0x1F", "31"},
        {33, "0", "0"},
        {34, "voice.wav", "voice.wav"},
        {43, "Αθήνα 東京", "Αθήνα 東京"},  // XP text is UTF-16: any script
        {44, "😀 smile", "😀 smile"},
        {45, "Дом", "Дом"},
        {46, "a;b", "a;b"},
        {47, "", ""},
    };
    // Each case starts from a fresh camera record and types only its row. The whole grid is then
    // compared with a fresh record's grid with that one row replaced, so an edit that leaks into
    // another row fails.
    for (const auto& c : cases) {
        TImageParams params;
        FillCameraRecord(params);
        std::vector<std::string> cells = ShownCells(params);
        cells[static_cast<size_t>(c.row - 1)] = c.typed;
        ExifGridToParams(cells, ".", params);
        const std::vector<std::string> after = ShownCells(params);
        EXPECT_EQ(after[static_cast<size_t>(c.row - 1)], c.shown)
            << "row " << c.row << " typed \"" << c.typed << '"';
        // Nothing else changed.
        TImageParams untouched;
        FillCameraRecord(untouched);
        std::vector<std::string> expected = ShownCells(untouched);
        expected[static_cast<size_t>(c.row - 1)] = c.shown;
        EXPECT_EQ(after, expected) << "row " << c.row;
    }
}

// Each case checks the side fields a stored number keeps in step. A value in range marks its tag,
// and the absent value unmarks it: -1 for FNumber and ExposureProgram, 0 or empty for the pixel
// dimensions. Orientation also sets TiffOrientation. A resolution sets its DPI field to the whole
// part, so 72.9 gives DpiX 72.
TEST(ExifGridEdits, SettersKeepTagsResolutionAndOrientationInStep) {
    const struct {
        int row;
        const char* typed;
        std::function<bool(const TImageParams&)> check;
        const char* what;
    } cases[] = {
        {11, "2.8", [](auto& p) { return p.FNumber == 2.8 && Marked(p, 33437); }, "FNumber marked"},
        {11, "-1", [](auto& p) { return p.FNumber == -1 && !Marked(p, 33437); }, "FNumber absent"},
        {12, "-1", [](auto& p) { return !Marked(p, 34850); }, "ExposureProgram absent"},
        {12, "7", [](auto& p) { return p.ExposureProgram == 7 && Marked(p, 34850); },
         "ExposureProgram"},
        {32, "0", [](auto& p) { return !Marked(p, 40962); }, "PixelXDimension absent"},
        {33, "", [](auto& p) { return !Marked(p, 40963); }, "PixelYDimension absent"},
        {4, "8", [](auto& p) { return p.Orientation == 8 && p.TiffOrientation == 8; },
         "Orientation"},
        {5, "72.9", [](auto& p) { return p.XResolution == 72.9 && p.DpiX == 72; }, "DpiX"},
        {6, "299.72", [](auto& p) { return p.YResolution == 299.72 && p.DpiY == 299; }, "DpiY"},
        {43, "Αθήνα 東京", [](auto& p) { return p.XPTitle == u"Αθήνα 東京"; }, "XPTitle"},
        {44, "😀", [](auto& p) { return p.XPComment == u"😀"; }, "XPComment surrogates"},
        {2, "Дом", [](auto& p) { return p.Make == "Дом"; }, "Make in UTF-8"},
        {1, "plain", [](auto& p) { return p.ImageDescription == "plain"; }, "ASCII as typed"},
    };
    for (const auto& c : cases) {
        TImageParams params;
        FillCameraRecord(params);
        std::vector<std::string> cells = ShownCells(params);
        cells[static_cast<size_t>(c.row - 1)] = c.typed;
        ExifGridToParams(cells, ".", params);
        EXPECT_TRUE(c.check(params)) << c.what;
    }
}

// Typing 999 into the read-only rows must leave the whole view as it was, tags and side fields
// included.
TEST(ExifGridEdits, ReadOnlyRowsAreNotRead) {
    TImageParams params;
    FillCameraRecord(params);
    const RecordView before = ViewOf(params);
    std::vector<std::string> cells = ShownCells(params);
    for (int row : {10, 16, 20, 25, 31, 35, 42})
        cells[static_cast<size_t>(row - 1)] = "999";
    ExifGridToParams(cells, ".", params);
    EXPECT_EQ(ViewOf(params), before);
}

// Cells that still show what the grid showed keep the record's values exactly.
TEST(ExifGridEdits, UntouchedCellsKeepTheValuesExactly) {
    // A default record is used rather than the camera record. Each field holds a value whose shown
    // text would not read back to it exactly.
    TImageParams params;
    params.XResolution = 299.99940000000004;  // the grid shows 299.9994
    params.FNumber = 1.0 / 3;                 // shown with 15 digits; its tag is not marked
    params.Make = "\x98";                     // undefined in the code page: shown as U+FFFD
    params.XPTitle = std::u16string(u"title\0hidden", 12);  // shown up to the zero
    // A record without EXIF: Orientation 0 is shown while TiffOrientation stays 1.
    ASSERT_EQ(params.Orientation, 0);
    ASSERT_EQ(params.TiffOrientation, 1);
    std::vector<std::string> cells = ShownCells(params);
    cells[2] = "typed model";
    // Only the model cell differs from what the grid showed, so the other rows keep the record's
    // exact values. Re-reading 299.9994 would change XResolution, and FNumber's tag stays
    // unmarked.
    ExifGridToParams(cells, ".", params);
    EXPECT_EQ(params.Model, "typed model");
    EXPECT_EQ(params.XResolution, 299.99940000000004);
    EXPECT_EQ(params.FNumber, 1.0 / 3);
    EXPECT_FALSE(Marked(params, 33437));
    EXPECT_EQ(params.Make, "\x98");
    EXPECT_EQ(params.XPTitle, std::u16string(u"title\0hidden", 12));
    EXPECT_EQ(params.TiffOrientation, 1);

    // The same rows typed over are stored as typed.
    cells = ShownCells(params);
    // Once typed over, even by one unit in the last shown digit, the cell's text replaces the
    // stored value.
    cells[4] = "299.9995";
    cells[42] = "new title";
    ExifGridToParams(cells, ".", params);
    EXPECT_EQ(params.XResolution, 299.9995);
    EXPECT_EQ(params.XPTitle, u"new title");
}

// The cells are written with ',' and must be read with ','. A cell holding 2.8 is then refused
// with Error rather than read with the wrong separator.
TEST(ExifGridEdits, TheUsersDecimalSeparator) {
    TImageParams params;
    FillCameraRecord(params);
    std::vector<std::string> cells;
    for (const GridRowText& row : ExifGridTexts(params, ","))
        cells.push_back(row.value);
    cells[4] = "72,5";
    cells[10] = "2,8";
    ExifGridToParams(cells, ",", params);
    EXPECT_EQ(params.XResolution, 72.5);
    EXPECT_EQ(params.FNumber, 2.8);
    cells[10] = "2.8";
    EXPECT_THROW(ExifGridToParams(cells, ",", params), Error);
}

// A cell that cannot be stored stops the reading before anything is stored.
TEST(ExifGridEdits, AnUnreadableCellChangesNothing) {
    // Each message quotes the typed text and the row's label, then the rule. An emptied FNumber
    // cell is refused here, while an emptied resolution stores 0.
    const struct {
        int row;
        const char* typed;
        const char* message;
    } cases[] = {
        {11, "", "Cannot store \"\" in \"FNumber\": it takes numbers from 0 to 4294967295"},
        {11, "abc", "Cannot store \"abc\" in \"FNumber\": it takes numbers from 0 to 4294967295"},
        {11, "2,8", "Cannot store \"2,8\" in \"FNumber\": it takes numbers from 0 to 4294967295"},
        {11, "1e400",
         "Cannot store \"1e400\" in \"FNumber\": it takes numbers from 0 to 4294967295"},
        {5, "dpi",
         "Cannot store \"dpi\" in \"XResolution\": it takes numbers from 0 to 4294967295"},
        {14, "yesterday",
         "Cannot store \"yesterday\" in \"DateTimeOriginal\": it takes a date and time as "
         "YYYY:MM:DD HH:MM:SS"},
        {4, "99999",
         "Cannot store \"99999\" in \"Orientation\": it takes whole numbers from 1 to 8"},
        {13, "123456789",
         "Cannot store \"123456789\" in \"ExifVersion\": it takes exactly 4 ASCII characters"},
    };
    for (const auto& c : cases) {
        TImageParams params;
        FillCameraRecord(params);
        const RecordView before = ViewOf(params);
        std::vector<std::string> cells = ShownCells(params);
        // Rows before and after the bad one are typed too: none of them may be stored.
        cells[0] = "new description";
        cells[3] = "3";
        cells[4] = "600";
        cells[46] = "new subject";
        cells[static_cast<size_t>(c.row - 1)] = c.typed;
        try {
            ExifGridToParams(cells, ".", params);
            // Reaching this line means the bad cell was accepted.
            ADD_FAILURE() << "no error for row " << c.row << " \"" << c.typed << '"';
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The view must be unchanged although rows 1, 4, 5 and 47 held valid new values.
        EXPECT_EQ(ViewOf(params), before) << "row " << c.row << " \"" << c.typed << '"';
    }
}

// The EXIF grid has 47 rows, so 46 cells are refused.
TEST(ExifGridEdits, TheGridMustHaveItsRows) {
    TImageParams params;
    EXPECT_THROW(ExifGridToParams(std::vector<std::string>(46), ".", params), Error);
}

// Each piece is trimmed of spaces and control characters, while inner spaces stay. Two semicolons
// leave an empty piece between them, but one trailing empty piece is dropped. Empty text gives no
// pieces, while blanks alone give one empty piece.
TEST(SplitOnSemicolon, Pieces) {
    using Pieces = std::vector<std::string>;
    const struct {
        const char* text;
        Pieces pieces;
    } cases[] = {
        {"a; b;; c", {"a", "b", "", "c"}},
        {"a;", {"a"}},
        {"a;;", {"a", ""}},
        {"   ", {""}},
        {"", {}},
        {";", {""}},
        {";;", {"", ""}},
        {"a", {"a"}},
        {" \ta\r\n;\x01"
         "b\x1f ",
         {"a", "b"}},
        {" Дом ; 東京 ", {"Дом", "東京"}},
        {"a b ; c  d", {"a b", "c  d"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitOnSemicolon(c.text), c.pieces) << '"' << c.text << '"';
}

// The numbers each row can hold: the range of its tag's type and the tag's own domain; the value
// the row shows for an absent tag stays accepted. `stored` is what the grid then shows, or null
// when the value is refused with `message`.
TEST(ExifGridEdits, NumbersOutsideTheirRangeAreRefused) {
    // Orientation takes 1 to 8 with 0 as absent, and $1F reads as 31 and is refused. 4294967302 is
    // 2^32 + 6 and must be refused rather than taken as 6. Fractions need a non-zero denominator
    // and no negative parts. ExposureProgram takes 0 to 9 with -1 as absent. ExifVersion takes
    // four ASCII characters or nothing.
    const struct {
        int row;
        const char* typed;
        const char* stored;
        const char* message;
    } cases[] = {
        {4, "0", "0", nullptr},  // absent
        {4, "1", "1", nullptr},
        {4, "8", "8", nullptr},
        {4, "9", nullptr,
         "Cannot store \"9\" in \"Orientation\": it takes whole numbers from 1 to 8"},
        {4, "-1", nullptr,
         "Cannot store \"-1\" in \"Orientation\": it takes whole numbers from 1 to 8"},
        {4, "99999", nullptr,
         "Cannot store \"99999\" in \"Orientation\": it takes whole numbers from 1 to 8"},
        {4, "4294967302", nullptr,
         "Cannot store \"4294967302\" in \"Orientation\": it takes whole numbers from 1 to 8"},
        {4, "$1F", nullptr,
         "Cannot store \"$1F\" in \"Orientation\": it takes whole numbers from 1 to 8"},
        {5, "0", "0", nullptr},
        {5, "4294967295", "4294967295", nullptr},
        {5, "4294967296", nullptr,
         "Cannot store \"4294967296\" in \"XResolution\": it takes numbers from 0 to 4294967295"},
        {6, "-72", nullptr,
         "Cannot store \"-72\" in \"YResolution\": it takes numbers from 0 to 4294967295"},
        {5, "1/0", nullptr,
         "Cannot store \"1/0\" in \"XResolution\": a fraction cannot have a zero denominator"},
        {5, "300/1", "300", nullptr},
        {5, "-1/-2", nullptr,
         "Cannot store \"-1/-2\" in \"XResolution\": a fraction takes no negative numbers"},
        {11, "-1", "-1", nullptr},  // absent
        {11, "11/2", "5.5", nullptr},
        {11, "-5", nullptr,
         "Cannot store \"-5\" in \"FNumber\": it takes numbers from 0 to 4294967295"},
        {11, "4/0", nullptr,
         "Cannot store \"4/0\" in \"FNumber\": a fraction cannot have a zero denominator"},
        {12, "-1", "-1", nullptr},  // absent
        {12, "0", "0", nullptr},
        {12, "9", "9", nullptr},
        {12, "10", nullptr,
         "Cannot store \"10\" in \"ExposureProgram\": it takes whole numbers from 0 to 9"},
        {12, "-2147483649", nullptr,
         "Cannot store \"-2147483649\" in \"ExposureProgram\": it takes whole numbers from 0 "
         "to 9"},
        {13, "0232", "0232", nullptr},
        {13, "", "", nullptr},
        {13, "023", nullptr,
         "Cannot store \"023\" in \"ExifVersion\": it takes exactly 4 ASCII characters"},
        {13, "éé", nullptr,
         "Cannot store \"éé\" in \"ExifVersion\": it takes exactly 4 ASCII characters"},
        {13, "123456789", nullptr,
         "Cannot store \"123456789\" in \"ExifVersion\": it takes exactly 4 ASCII characters"},
        {32, "2147483647", "2147483647", nullptr},
        {32, "2147483648", nullptr,
         "Cannot store \"2147483648\" in \"ExifImageWidth\": it takes whole numbers from 0 to "
         "2147483647"},
        {33, "-5", nullptr,
         "Cannot store \"-5\" in \"ExifImageHeight\": it takes whole numbers from 0 to "
         "2147483647"},
    };
    for (const auto& c : cases) {
        TImageParams params;
        // Every case starts from the same camera record, so the earlier view is the reference for
        // refused values.
        FillCameraRecord(params);
        const RecordView before = ViewOf(params);
        std::vector<std::string> cells = ShownCells(params);
        cells[static_cast<size_t>(c.row - 1)] = c.typed;
        // An accepted value must also show as expected after storing, so 300/1 shows 300 and 11/2
        // shows 5.5.
        if (c.stored != nullptr) {
            EXPECT_NO_THROW(ExifGridToParams(cells, ".", params)) << c.row << " " << c.typed;
            EXPECT_EQ(ShownCells(params)[static_cast<size_t>(c.row - 1)], c.stored)
                << c.row << " " << c.typed;
            continue;
        }
        try {
            ExifGridToParams(cells, ".", params);
            ADD_FAILURE() << "no error for row " << c.row << " \"" << c.typed << '"';
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(ViewOf(params), before) << c.row << " " << c.typed;
    }
}

// Save Changes on an untouched grid never fails, whatever the record holds.
TEST(ExifGridEdits, AnUntouchedGridIsAlwaysAccepted) {
    // The record holds values a typed cell would be refused for. Unchanged cells are still
    // accepted and the 70000-byte description is kept, so the checks apply only to cells whose
    // text differs from what was shown.
    TImageParams params;
    FillCameraRecord(params);
    params.Orientation = 99;                            // out of range, as another program wrote it
    params.ExifVersion = "022";                         // too short
    params.ImageDescription = std::string(70000, 'd');  // too long for a segment
    const std::vector<std::string> cells = ShownCells(params);
    EXPECT_NO_THROW(ExifGridToParams(cells, ".", params));
    EXPECT_EQ(params.ImageDescription.size(), 70000u);
}

// The size check covers the EXIF data as a whole. A 70000-byte description beside a valid model
// exceeds the 65533-byte segment, so neither is stored. A 60000-byte description then fits.
TEST(ExifGridEdits, TextTooLongForAJpegSegmentIsRefused) {
    TImageParams params;
    FillCameraRecord(params);
    const RecordView before = ViewOf(params);
    std::vector<std::string> cells = ShownCells(params);
    cells[0] = std::string(70000, 'x');
    cells[2] = "short model";
    try {
        ExifGridToParams(cells, ".", params);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot store the changes: with \"ImageDescription\" (70000 bytes) the EXIF "
                  "data would not fit a JPEG segment (65533 bytes) even without its thumbnail");
    }
    EXPECT_EQ(ViewOf(params), before);
    // Just below the limit the text is stored.
    cells[0] = std::string(60000, 'x');
    EXPECT_NO_THROW(ExifGridToParams(cells, ".", params));
    EXPECT_EQ(params.ImageDescription.size(), 60000u);
}

// The IPTC grid's texts for list, with the given 1-based rows replaced by typed text. An empty
// rows list gives exactly what the grid shows.
std::vector<std::string> IptcCells(const TIPTCInfoList& list,
                                   std::initializer_list<std::pair<int, const char*>> rows) {
    std::vector<std::string> cells;
    for (const GridRowText& row : IptcGridTexts(list))
        cells.push_back(row.value);
    for (const auto& [row, text] : rows)
        cells[static_cast<size_t>(row - 1)] = text;
    return cells;
}

using Items = std::vector<std::tuple<int, int, std::string>>;
// Gives each dataset as record, dataset number and raw bytes, in list order, so tests compare
// placement as well as content.
Items ItemsOf(const TIPTCInfoList& list) {
    Items out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out.emplace_back(list.RecordOf(i), list.DatasetOf(i), list.TextOf(i));
    return out;
}
// Writes the items as a block and parses it back, so each case starts from a parsed list rather
// than one built in memory.
TIPTCInfoList ParsedList(const Items& items) {
    TIPTCInfoList source;
    for (const auto& [r, d, t] : items)
        source.AddText(r, d, t);
    const std::vector<uint8_t> block = source.BuildBlock(true);
    TIPTCInfoList list;
    list.ParseBlock(block.data(), block.size());
    return list;
}

// Row 1 Object name (2:5), 3 Keywords (2:25), 9 City (2:90), 31 Image Type (2:130).
TEST(IptcGridEdits, OnlyChangedRowsAreStoredInPlace) {
    // utf8Marker is what dataset 1:90 holds when a list declares UTF-8 in these cases. version and
    // format are two-byte values for 2:0 and 1:20.
    const std::string utf8Marker = "\x1B%G";
    const std::string version("\0\x04", 2);
    const std::string format("\0\x02", 2);
    // An untouched dataset keeps its place and bytes, and an edited single dataset is replaced
    // where it stood. Repeating keywords and by-lines split on semicolons and go where the first
    // stood. New rows are appended in row order, and an emptied row is removed. New text takes the
    // list's own character set when it fits. Otherwise every text dataset becomes UTF-8, with the
    // marker first.
    const struct {
        const char* what;
        Items before;
        std::initializer_list<std::pair<int, const char*>> typed;
        Items after;
    } cases[] = {
        {"untouched grid",
         {{2, 0, version}, {2, 5, "\xC4\xEE\xEC"}, {2, 105, "head"}},
         {},
         {{2, 0, version}, {2, 5, "\xC4\xEE\xEC"}, {2, 105, "head"}}},
        {"ASCII edit of an ASCII list",
         {{1, 20, format}, {2, 0, version}, {2, 5, "old"}, {2, 105, "head"}, {2, 118, "me"}},
         {{1, "new"}},
         {{1, 20, format}, {2, 0, version}, {2, 5, "new"}, {2, 105, "head"}, {2, 118, "me"}}},
        {"keywords replaced where the first was, the others dropped",
         {{2, 25, "a"}, {2, 105, "head"}, {2, 25, "b"}, {2, 120, "c"}},
         {{3, "x; y;; z"}},
         {{2, 25, "x"}, {2, 25, "y"}, {2, 25, "z"}, {2, 105, "head"}, {2, 120, "c"}}},
        {"new rows appended, an emptied row removed",
         {{2, 0, version}, {2, 5, "name"}, {2, 105, "head"}},
         {{1, ""}, {31, "2P"}, {9, "Oslo"}},
         {{2, 0, version}, {2, 105, "head"}, {2, 90, "Oslo"}, {2, 130, "2P"}}},
        {"non-ASCII edit: UTF-8 declared before record 2, Windows-1251 text converted",
         {{2, 0, version}, {2, 5, "\xC4\xEE\xEC"}, {2, 105, "\xCC\xEE\xF1"}},
         {{9, "Αθήνα"}},
         {{1, 90, utf8Marker}, {2, 0, version}, {2, 5, "Дом"}, {2, 105, "Мос"}, {2, 90, "Αθήνα"}}},
        {"a declared list keeps its UTF-8 bytes",
         {{1, 90, utf8Marker}, {2, 0, version}, {2, 5, "café"}, {2, 105, "Αθήνα"}},
         {{9, "東京"}},
         {{1, 90, utf8Marker},
          {2, 0, version},
          {2, 5, "café"},
          {2, 105, "Αθήνα"},
          {2, 90, "東京"}}},
        {"undeclared UTF-8 stays undeclared: other programs read it as before",
         {{1, 20, format}, {2, 5, "café"}},
         {{9, "Paris"}},
         {{1, 20, format}, {2, 5, "café"}, {2, 90, "Paris"}}},
        {"undeclared UTF-8 takes new letters in UTF-8",
         {{2, 5, "café"}},
         {{9, "Zürich"}},
         {{2, 5, "café"}, {2, 90, "Zürich"}}},
        {"Latin-1 takes new letters in Latin-1, each dataset keeps its bytes",
         {{2, 5, "Caf\xE9 Z\xFCrich"},
          {2, 105,
           "H\xE9"
           "dline"},
          {2, 25,
           "caf\xE9, gr\xF6\xDF"
           "e"}},
         {{9, "Gen\xC3\xA8ve"}},
         {{2, 5, "Caf\xE9 Z\xFCrich"},
          {2, 105,
           "H\xE9"
           "dline"},
          {2, 25,
           "caf\xE9, gr\xF6\xDF"
           "e"},
          {2, 90, "Gen\xE8ve"}}},
        {"Latin-1 and a letter it has no byte for: all of it UTF-8, declared",
         {{2, 5, "Caf\xE9 Z\xFCrich"},
          {2, 105,
           "H\xE9"
           "dline"},
          {2, 25,
           "caf\xE9, gr\xF6\xDF"
           "e"}},
         {{9, "Москва"}},
         {{1, 90, utf8Marker},
          {2, 5, "Café Zürich"},
          {2, 105, "Hédline"},
          {2, 25, "café, größe"},
          {2, 90, "Москва"}}},
        {"Windows-1251 takes new Cyrillic in Windows-1251",
         {{2, 5, "\xCC\xEE\xF1\xEA\xE2\xE0 \xED\xE0 \xF0\xE5\xEA\xE5"}},
         {{9, "Киев"}},
         {{2, 5, "\xCC\xEE\xF1\xEA\xE2\xE0 \xED\xE0 \xF0\xE5\xEA\xE5"},
          {2, 90, "\xCA\xE8\xE5\xE2"}}},
        {"a caption keeps its semicolons: Caption/Abstract does not repeat",
         {{2, 120, "old"}},
         {{2, "First part; second part"}},
         {{2, 120, "First part; second part"}}},
        {"by-lines repeat", {{2, 80, "old"}}, {{7, "Ann; Bob"}}, {{2, 80, "Ann"}, {2, 80, "Bob"}}},
        {"another declared character set becomes UTF-8",
         {{1, 90, "\x1B-A"}, {2, 5, "plain"}},
         {{1, "Müller"}},
         {{1, 90, utf8Marker}, {2, 5, "Müller"}}},
        {"binary datasets are not text",
         {{2, 200, format}, {2, 202, "\xFF\xD8\xFF"}, {2, 5, "old"}},
         {{1, "new"}},
         {{2, 200, format}, {2, 202, "\xFF\xD8\xFF"}, {2, 5, "new"}}},
    };
    // Each case checks the exact items, then the changed flag. It then checks that the grid shows
    // the same as the expected list parsed afresh.
    for (const auto& c : cases) {
        TImageParams params;
        params.IptcInfo = ParsedList(c.before);
        IptcGridToParams(IptcCells(params.IptcInfo, c.typed), params);
        EXPECT_EQ(ItemsOf(params.IptcInfo), c.after) << c.what;
        // Only an edit marks the list as changed: an untouched one keeps its stored block.
        EXPECT_EQ(params.IptcInfo.UserChanged(), c.typed.size() > 0) << c.what;
        // The grid shows the same text afterwards.
        EXPECT_EQ(IptcCells(params.IptcInfo, {}), IptcCells(ParsedList(c.after), {})) << c.what;
    }
}

// A declared list is read as UTF-8, and its invalid bytes show as U+FFFD. Undeclared UTF-8 also
// shows as typed. Other undeclared text is read as Latin-1 or Windows-1251, chosen from all of the
// list's text, with short text falling back to Windows-1251.
TEST(IptcGridEdits, TheGridReadsEachCharacterSet) {
    const struct {
        Items items;
        const char* shown;  // the Object name row
    } cases[] = {
        {{{1, 90, "\x1B%G"}, {2, 5, "Αθήνα 東京"}}, "Αθήνα 東京"},
        {{{2, 5, "Αθήνα 東京"}}, "Αθήνα 東京"},
        {{{2, 5, "\xCC\xEE\xF1\xEA\xE2\xE0"}}, "Москва"},
        // Latin-1 and Windows-1251 told apart by the detector, from all of the list's text.
        {{{2, 5, "Caf\xE9 Z\xFCrich"},
          {2, 105,
           "H\xE9"
           "dline"},
          {2, 25,
           "caf\xE9, gr\xF6\xDF"
           "e"}},
         "Café Zürich"},
        {{{2, 5, "\xA8\xEB\xEA\xE0"}, {2, 105, "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8"}},
         "Ёлка"},
        {{{2, 5, "caf\xE9"}}, "cafй"},  // too little for the detector: Windows-1251
        {{{1, 90, "\x1B%G"},
          {2, 5,
           "a\xE9"
           "b"}},
         "a\uFFFD"
         "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IptcGridTexts(ParsedList(c.items))[0].value, c.shown);
}

// Limits are in bytes of UTF-8: 64 for Object name and each keyword, 32 for Fixture Identifier and
// City. So 22 two-byte letters, 44 bytes, are refused for City. The quoted text is cut to 40
// characters plus "...", and for keywords only the offending piece is quoted.
TEST(IptcGridEdits, TypedValuesLongerThanTheirDatasetAreRefused) {
    const Items before = {{2, 5, "name"}, {2, 120, std::string(3000, 'c')}};
    const struct {
        std::initializer_list<std::pair<int, const char*>> typed;
        const char* message;
    } cases[] = {
        {{{1, "0123456789012345678901234567890123456789012345678901234567890123456789"}},
         "Cannot store \"0123456789012345678901234567890123456789...\" in \"Object name\": it "
         "holds 70 bytes, the most this field takes is 64"},
        {{{3, "ok; 0123456789012345678901234567890123456789012345678901234567890123456789"}},
         "Cannot store \"0123456789012345678901234567890123456789...\" in \"Keywords\": it "
         "holds 70 bytes, the most this field takes is 64"},
        {{{21, "012345678901234567890123456789012"}},
         "Cannot store \"012345678901234567890123456789012\" in \"Fixture Identifier\": it holds "
         "33 bytes, the most this field takes is 32"},
        // 22 letters of two bytes each.
        {{{9, "ΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑ"}},
         "Cannot store \"ΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑΑ\" in \"City\": it holds 44 bytes, the most this "
         "field takes is 32"},
    };
    for (const auto& c : cases) {
        TImageParams params;
        params.IptcInfo = ParsedList(before);
        try {
            IptcGridToParams(IptcCells(params.IptcInfo, c.typed), params);
            ADD_FAILURE() << "no error: " << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // A refusal leaves the items and the changed flag as they were.
        EXPECT_EQ(ItemsOf(params.IptcInfo), before);
        EXPECT_FALSE(params.IptcInfo.UserChanged());
    }
    // The untouched 3000-byte caption (over its 2000) is kept when another row is edited.
    TImageParams params;
    params.IptcInfo = ParsedList(before);
    IptcGridToParams(IptcCells(params.IptcInfo, {{1, "new"}}), params);
    EXPECT_EQ(ItemsOf(params.IptcInfo), (Items{{2, 5, "new"}, {2, 120, std::string(3000, 'c')}}));
    // So is a long keyword kept in a row where another keyword is added.
    const std::string longKeyword(100, 'k');
    params.IptcInfo = ParsedList({{2, 25, longKeyword}});
    IptcGridToParams(IptcCells(params.IptcInfo, {{3, (longKeyword + "; new").c_str()}}), params);
    EXPECT_EQ(ItemsOf(params.IptcInfo), (Items{{2, 25, longKeyword}, {2, 25, "new"}}));
    // The IPTC grid has 31 rows, so 30 cells are refused.
    EXPECT_THROW(IptcGridEdits(std::vector<std::string>(30), params.IptcInfo), Error);
}

// Every kind of row takes the values of its form and refuses anything else, naming the row and
// what it takes; nothing is stored then. `refusal` is null for a value that is stored.
TEST(GridValues, EachRowKindTakesItsFormAndRefusesTheRest) {
    // Every kind of row gets accepted values and refused ones. A refused value must leave the
    // record as it was.
    enum class Grid { Exif, Iptc };
    const std::string whole = "it takes whole numbers from ";
    const std::string numbers = "it takes numbers from 0 to 4294967295";
    const std::string dateTime = "it takes a date and time as YYYY:MM:DD HH:MM:SS";
    const std::string date = "it takes a date as CCYYMMDD";
    const std::string inexactDate =
        "it takes a date as CCYYMMDD (00 for a month or day that is not known)";
    const std::string time = "it takes a time as HHMMSS+HHMM or HHMMSS-HHMM";
    const std::string urgency = "it takes one digit from 1 (most urgent) to 8 (least urgent)";
    // EXIF dates need a real calendar day and clock time, so 2023:02:29, hour 24 and year 0000 are
    // refused. Empty or all-blank EXIF dates are accepted. IPTC row 5 allows 00 for an unknown
    // month or day, row 22 does not, and times need a sign and a four-digit offset.
    const struct {
        Grid grid;
        int row;
        const char* typed;
        std::string refusal;  // empty: stored
    } cases[] = {
        // EXIF whole numbers (the absent value and an emptied cell are taken).
        {Grid::Exif, 4, "6", ""},
        {Grid::Exif, 4, "0", ""},
        {Grid::Exif, 4, "", ""},
        {Grid::Exif, 4, "abc", whole + "1 to 8"},
        {Grid::Exif, 4, "6.5", whole + "1 to 8"},
        {Grid::Exif, 12, "x", whole + "0 to 9"},
        {Grid::Exif, 32, "wide", whole + "0 to 2147483647"},
        // EXIF numbers.
        {Grid::Exif, 5, "72.5", ""},
        {Grid::Exif, 5, "abc", numbers},
        {Grid::Exif, 6, "1e400", numbers},
        {Grid::Exif, 11, "-1", ""},
        {Grid::Exif, 11, "abc", numbers},
        {Grid::Exif, 11, "", numbers},
        // EXIF dates and times.
        {Grid::Exif, 8, "2024:02:29 23:59:59", ""},
        {Grid::Exif, 8, "", ""},
        {Grid::Exif, 8, "                   ", ""},
        {Grid::Exif, 14, "2024:13:45 99:99:99", dateTime},
        {Grid::Exif, 14, "2023:02:29 10:00:00", dateTime},
        {Grid::Exif, 14, "2024:01:01 24:00:00", dateTime},
        {Grid::Exif, 14, "2024-01-01 10:00:00", dateTime},
        {Grid::Exif, 15, "yesterday", dateTime},
        {Grid::Exif, 15, "0000:01:01 10:00:00", dateTime},
        // IPTC dates, times, urgency and object cycle.
        {Grid::Iptc, 5, "20240131", ""},
        {Grid::Iptc, 5, "20240000", ""},
        {Grid::Iptc, 5, "20240500", ""},
        {Grid::Iptc, 5, "abcdefgh", inexactDate},
        {Grid::Iptc, 5, "20240230", inexactDate},
        {Grid::Iptc, 5, "2024013", inexactDate},
        {Grid::Iptc, 22, "20240101", ""},
        {Grid::Iptc, 22, "20240100", date},
        {Grid::Iptc, 25, "20240101; 20240102", ""},  // reference dates repeat
        {Grid::Iptc, 25, "20240101; soon", date},
        {Grid::Iptc, 6, "101530+0200", ""},
        {Grid::Iptc, 6, "101530-0530", ""},
        {Grid::Iptc, 6, "101530", time},
        {Grid::Iptc, 23, "256000+0000", time},
        {Grid::Iptc, 23, "101530*0200", time},
        {Grid::Iptc, 18, "5", ""},
        {Grid::Iptc, 18, "x", urgency},
        {Grid::Iptc, 18, "9", urgency},
        {Grid::Iptc, 18, "0", urgency},
        {Grid::Iptc, 29, "c", ""},
        {Grid::Iptc, 29, "d", "it takes a (morning), b (evening) or c (both)"},
        // Text takes anything up to its length.
        {Grid::Iptc, 1, "any; text: at all", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.grid == Grid::Exif ? "EXIF" : "IPTC") + " row " +
                     std::to_string(c.row) + " \"" + c.typed + "\"");
        TImageParams params;
        FillCameraRecord(params);
        const RecordView before = ViewOf(params);
        // The EXIF label comes from the row table. The IPTC name is held in Windows-1251 and is
        // converted to UTF-8 to match the message.
        const std::string label =
            c.grid == Grid::Exif ? std::string(kExifGridRows[c.row - 1].label)
                                 : Cp1251ToUtf8(IptcItems[static_cast<size_t>(c.row - 1)].name);
        try {
            if (c.grid == Grid::Exif) {
                std::vector<std::string> cells = ShownCells(params);
                cells[static_cast<size_t>(c.row - 1)] = c.typed;
                ExifGridToParams(cells, ".", params);
            } else {
                IptcGridToParams(IptcCells(params.IptcInfo, {{c.row, c.typed}}), params);
            }
            EXPECT_EQ(c.refusal, "") << "stored";
        } catch (const Error& e) {
            // For a repeating row only the refused piece is quoted, so the reference-dates case
            // names soon rather than the whole cell.
            EXPECT_EQ(std::string(e.what()),
                      "Cannot store \"" +
                          std::string(c.typed == std::string("20240101; soon") ? "soon" : c.typed) +
                          "\" in \"" + label + "\": " + c.refusal);
            EXPECT_EQ(ViewOf(params), before);
            // FillCameraRecord sets no IPTC data, so a refused IPTC edit must leave the list
            // empty.
            EXPECT_EQ(params.IptcInfo.Count(), 0);
        }
    }
}

TEST(IptcGridEdits, DataTooLongForItsSegmentIsRefused) {
    // 32 keywords of 64 bytes fit their dataset; 1100 of them do not fit one APP13 segment.
    std::string keywords;
    // Each keyword is 60 letters plus a four-digit number, 64 bytes. So 1100 of them make 70400
    // bytes, the total the message reports, over the 65533-byte segment.
    for (int i = 0; i < 1100; ++i)
        keywords += std::string(60, 'k') + std::to_string(1000 + i) + ";";
    TImageParams params;
    params.IptcInfo = ParsedList({{2, 5, "name"}});
    try {
        IptcGridToParams(IptcCells(params.IptcInfo, {{3, keywords.c_str()}}), params);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot store the changes: with \"Keywords\" (70400 bytes) the IPTC data would "
                  "not fit a JPEG segment (65533 bytes)");
    }
    EXPECT_EQ(ItemsOf(params.IptcInfo), (Items{{2, 5, "name"}}));
}

}  // namespace
}  // namespace kn
