// The character set of IPTC text that does not declare one: the code page the detector finds
// from all of a list's text, and the lists as other programs write them.
#include "metadata/IptcText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metadata/CharsetDetection.h"

namespace kn {
namespace {

using P = TSingleByteCodePage;

// Western European text reads as Windows-1252, Cyrillic as Windows-1251, and text too short to
// tell reads as Windows-1251.
TEST(CharsetDetection, TheTwoFamiliesAndTheFallback) {
    const struct {
        const char* what;
        std::string bytes;
        P page;
    } rows[] = {
        {"German and French",
         "Caf\xE9 Z\xFCrich\nH\xE9"
         "dline\ncaf\xE9, gr\xF6\xDF"
         "e",
         P::Windows1252},
        {"Spanish",
         "Se\xF1or ni\xF1o, \xBFqu\xE9 tal? La ma\xF1"
         "ana en Espa\xF1"
         "a",
         P::Windows1252},
        {"French",
         "Cr\xE8me br\xFBl\xE9"
         "e \xE0 la fran\xE7"
         "aise, tr\xE8s r\xE9ussie",
         P::Windows1252},
        {"Russian", "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", P::Windows1251},
        {"a Russian sentence",
         "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5 "
         "\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA",
         P::Windows1251},
        {"one Cyrillic word", "\xCC\xEE\xF1\xEA\xE2\xE0", P::Windows1251},
        {"too little to tell", "caf\xE9", P::Windows1251},
        {"nothing", "", P::Windows1251},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DetectSingleByteCodePage(row.bytes), row.page) << row.what;
}

TIPTCInfoList ListOf(const std::vector<std::pair<int, std::string>>& datasets) {
    TIPTCInfoList list;
    for (const auto& [dataset, text] : datasets)
        list.AddText(2, dataset, text);
    return list;
}

// How a list reads: declared UTF-8; otherwise ASCII and UTF-8 datasets as they are and the
// others in the code page found from all of them together, one short dataset helped by the rest.
TEST(IptcTextReading, EachDatasetReadsInTheListsCharacterSet) {
    const struct {
        const char* what;
        TIPTCInfoList list;
        std::vector<std::string> texts;
    } rows[] = {
        {"Latin-1, the short keyword read with the caption",
         ListOf({{120,
                  "Caf\xE9 Z\xFCrich et cr\xE8me br\xFBl\xE9"
                  "e"},
                 {25, "caf\xE9"}}),
         {"Café Zürich et crème brûlée", "café"}},
        {"Windows-1251",
         ListOf({{120, "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0"}, {90, "Oslo"}}),
         {"Привет мир", "Oslo"}},
        {"UTF-8 beside Latin-1",
         ListOf({{120,
                  "Caf\xE9 Z\xFCrich et cr\xE8me br\xFBl\xE9"
                  "e"},
                 {5, "Αθήνα"}}),
         {"Café Zürich et crème brûlée", "Αθήνα"}},
    };
    for (const auto& row : rows) {
        const TIptcTextReading reading = IptcTextReadingOf(row.list);
        for (int32_t i = 0; i < row.list.Count(); ++i)
            EXPECT_EQ(IptcItemText(row.list, i, reading), row.texts[static_cast<size_t>(i)])
                << row.what;
    }
    // Declared UTF-8 reads as UTF-8 whatever the bytes.
    TIPTCInfoList declared = ListOf({{120, "caf\xE9"}});
    declared.InsertText(0, kIptcCharsetRecord, kIptcCharsetDataset, kIptcUtf8CharsetMarker);
    EXPECT_TRUE(IptcTextReadingOf(declared).DeclaredUtf8);
    EXPECT_EQ(IptcItemText(declared, 1), "caf\uFFFD");
}

}  // namespace
}  // namespace kn
