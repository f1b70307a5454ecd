#include "mainwindow/logic/MetadataGridEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "mainwindow/logic/GridCells.h"
#include "mainwindow/logic/IptcItems.h"
#include "mainwindow/logic/MetadataGrids.h"
#include "platform/base/Error.h"

namespace kn {
namespace {

bool Marked(const TImageParams& p, uint16_t tag) {
    return std::find(p.ExifTagSet.begin(), p.ExifTagSet.end(), tag) != p.ExifTagSet.end();
}

// A record as a camera file gives it, with values in every editable row.
void FillCameraRecord(TImageParams& p) {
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
    p.XPTitle = u"title";
    p.XPComment = u"comment";
    p.XPAuthor = u"author";
    p.XPKeywords = u"keywords";
    p.XPSubject = u"subject";
    p.HasExif = true;
}

std::vector<std::string> ShownCells(const TImageParams& p) {
    std::vector<std::string> cells;
    for (const GridRowText& row : ExifGridTexts(p, "."))
        cells.push_back(row.value);
    return cells;
}

// Everything a record holds that the EXIF grid and writer see.
struct RecordView {
    std::vector<std::string> shown;
    std::vector<uint16_t> tags;
    int32_t tiffOrientation;
    int32_t dpiX, dpiY;
    bool hasExif;
    bool operator==(const RecordView&) const = default;
};
RecordView ViewOf(const TImageParams& p) {
    return {ShownCells(p), p.ExifTagSet, p.TiffOrientation, p.DpiX, p.DpiY, p.HasExif};
}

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
    const struct {
        int row;
        const char* typed;
        const char* shown;
    } cases[] = {
        {1, "A quiet bay", "A quiet bay"},
        {1, "", ""},
        {2, "Nikon", "Nikon"},
        {2, "Дом", "Дом"},  // Cyrillic fits the code page
        {3, "D1X", "D1X"},
        {4, "6", "6"},
        {4, "", "0"},
        {4, "up", "0"},
        {4, "6.5", "0"},
        {4, "4294967302", "0"},
        {4, "$1F", "31"},
        {4, "0x1F", "31"},
        // The resolutions are read as decimals, as the grid shows them.
        {5, "300", "300"},
        {5, "72.5", "72.5"},
        {5, "299.9994", "299.9994"},
        {5, " 96 ", "96"},
        {5, "", "0"},
        {5, "dpi", "0"},
        {5, "$1F", "0"},
        {5, "1e400", "0"},
        {6, "72.5", "72.5"},
        {6, "wide", "0"},
        {7, "GIMP", "GIMP"},
        {8, "2025:01:01 00:00:00", "2025:01:01 00:00:00"},
        {9, "(c) Kelvo", "(c) Kelvo"},
        {11, "2.8", "2.8"},
        {11, "-1", "-1"},
        {11, " 5.6 ", "5.6"},
        {11, "1.4E1", "14"},
        {12, "3", "3"},
        {12, "", "0"},
        {12, "manual", "0"},
        {12, "3.5", "0"},
        {12, "-2147483649", "0"},
        {13, "0232", "0232"},
        {14, "2023:12:31 23:59:59", "2023:12:31 23:59:59"},
        {15, "", ""},
        {32, "6000", "6000"},
        {32, "2147483648", "0"},
        {32, "0x1F", "31"},
        {33, "-5", "-5"},
        {33, "half", "0"},
        {34, "voice.wav", "voice.wav"},
        {43, "Αθήνα 東京", "Αθήνα 東京"},  // XP text is UTF-16: any script
        {44, "😀 smile", "😀 smile"},
        {45, "Дом", "Дом"},
        {46, "a;b", "a;b"},
        {47, "", ""},
    };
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
        {2, "Дом", [](auto& p) { return p.Make == "\xC4\xEE\xEC"; }, "Make in Windows-1251"},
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
    cells[4] = "299.9995";
    cells[42] = "new title";
    ExifGridToParams(cells, ".", params);
    EXPECT_EQ(params.XResolution, 299.9995);
    EXPECT_EQ(params.XPTitle, u"new title");
}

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
    const struct {
        int row;
        const char* typed;
        const char* message;
    } cases[] = {
        {11, "", "'' is not a valid floating point value"},
        {11, "abc", "'abc' is not a valid floating point value"},
        {11, "2,8", "'2,8' is not a valid floating point value"},
        {11, "1e400", "'1e400' is not a valid floating point value"},
        {2, "東京",
         "\"東京\" cannot be stored in \"Make\": it has characters outside the "
         "Windows-1251 code page"},
        {34, "Αθήνα",
         "\"Αθήνα\" cannot be stored in \"RelatedSoundFile\": it has characters "
         "outside the Windows-1251 code page"},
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
            ADD_FAILURE() << "no error for row " << c.row << " \"" << c.typed << '"';
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(ViewOf(params), before) << "row " << c.row << " \"" << c.typed << '"';
    }
}

TEST(ExifGridEdits, TheGridMustHaveItsRows) {
    TImageParams params;
    EXPECT_THROW(ExifGridToParams(std::vector<std::string>(46), ".", params), Error);
}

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

std::vector<std::string> IptcCells(std::initializer_list<std::pair<int, const char*>> rows) {
    std::vector<std::string> cells(IptcItems.size());
    for (const auto& [row, text] : rows)
        cells[static_cast<size_t>(row - 1)] = text;
    return cells;
}

TEST(IptcGridItems, PiecesInRowOrderAsWindows1251) {
    // Row 1 Object name (2:5), 3 Keywords (2:25), 9 City (2:90), 31 Image Type (2:130).
    const std::vector<IptcGridItem> items = IptcGridItems(
        IptcCells({{31, "type"}, {3, "a; b;; c"}, {9, "   "}, {1, "Дом;"}, {12, " ; ;"}}));
    const std::vector<IptcGridItem> expected = {
        {2, 5, "\xC4\xEE\xEC"}, {2, 25, "a"}, {2, 25, "b"}, {2, 25, "c"}, {2, 130, "type"},
    };
    EXPECT_EQ(items, expected);
    EXPECT_TRUE(IptcGridItems(IptcCells({})).empty());
}

TEST(IptcGridItems, AKeywordOutsideTheCodePageChangesNothing) {
    try {
        IptcGridItems(IptcCells({{1, "ok"}, {3, "a; Αθήνα"}}));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "\"Αθήνα\" cannot be stored in \"Keywords\": it has characters outside the "
                  "Windows-1251 code page");
    }
    EXPECT_THROW(IptcGridItems(std::vector<std::string>(30)), Error);
}

TEST(IptcGridItems, StoringReplacesEveryItemAndMarksTheListChanged) {
    // A list as a file gives it: read from a block, so not changed by the user.
    TIPTCInfoList source;
    source.AddText(2, 118, "contact");
    source.AddText(2, 25, "old");
    const std::vector<uint8_t> block = source.BuildBlock(true);
    for (const std::vector<IptcGridItem>& items :
         {std::vector<IptcGridItem>{{2, 25, "a"}, {2, 5, "name"}}, std::vector<IptcGridItem>{}}) {
        TIPTCInfoList list;
        ASSERT_TRUE(list.ParseBlock(block.data(), block.size()));
        ASSERT_FALSE(list.UserChanged());
        StoreIptcItems(items, list);
        EXPECT_TRUE(list.UserChanged());
        ASSERT_EQ(list.Count(), static_cast<int32_t>(items.size()));
        for (int32_t i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.RecordOf(i), items[static_cast<size_t>(i)].record);
            EXPECT_EQ(list.DatasetOf(i), items[static_cast<size_t>(i)].dataset);
            EXPECT_EQ(list.TextOf(i), items[static_cast<size_t>(i)].bytes);
        }
    }
}

}  // namespace
}  // namespace kn
