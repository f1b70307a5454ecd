/*
 * Tests how Save All Images turns notebook image names into file names. SaveAllStem cuts a
 * recognised image extension, FirstFreeSaveAllName picks the first name a folder does not yet
 * hold, and SaveAllFileName builds the file name with an optional number suffix. Stem runs every
 * name through the same extension table, and SaveInto stands in for a folder with a set that fills
 * as names are given, so a second run sees the first run's files. A randomized test mixes
 * separators, dots, control bytes and multibyte characters, and checks that each result is one
 * path element of at most 255 bytes made of whole UTF-8 characters.
 */
#include "mainwindow/logic/SaveAllNames.h"

#include <gtest/gtest.h>

#include "platform/base/Paths.h"

#include <random>
#include <set>
#include <string>
#include <vector>

namespace kn {
namespace {

// The extensions of the format table, as the command gives them.
const std::vector<std::string_view> kExtensions = {
    ".bmp", ".dib", ".jpg", ".jpeg", ".jpe",  ".jif", ".jfif", ".jp2", ".j2k", ".jpc", ".j2c",
    ".png", ".gif", ".ico", ".tif",  ".tiff", ".psd", ".pcx",  ".tga", ".wmf", ".emf"};

// Every test passes the same fixed table, so only these extensions count as image extensions.
std::string Stem(std::string_view name) {
    return SaveAllStem(name, kExtensions);
}

// Whether the text is a sequence of whole UTF-8 characters.
bool WholeUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the character's length: below 0x80 it is one byte, from 0xF0 four,
        // from 0xE0 three, and otherwise two. For example, a lead of 0xE5 asks for three bytes.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // A character that runs past the end means the text was cut in the middle of it.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            // Every following byte of a character must have the top bits 10.
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// Names given one after another into one folder, as Save All Images gives them.
std::vector<std::string> SaveInto(std::set<std::string>& folder,
                                  const std::vector<std::string>& names) {
    std::vector<std::string> given;
    for (const std::string& name : names) {
        // The lambda calls a name taken when the set holds it. Each chosen name goes into the set
        // at once, so later names in the same call, and in later calls, skip it.
        given.push_back(FirstFreeSaveAllName(
            Stem(name), [&](const std::string& file) { return folder.count(file) > 0; }));
        folder.insert(given.back());
    }
    return given;
}

TEST(SaveAllNames, EqualAndEmptyNamesAndASecondRunIntoTheSameFolder) {
    std::set<std::string> folder;
    // The first Beach keeps the plain name and the second gets _1. The empty name falls back to
    // NotebookImage. The second run continues the numbers: _2, _3 and NotebookImage_1.
    EXPECT_EQ(SaveInto(folder, {"Beach", "Beach", ""}),
              (std::vector<std::string>{"Beach.jpg", "Beach_1.jpg", "NotebookImage.jpg"}));
    EXPECT_EQ(SaveInto(folder, {"Beach", "Beach", ""}),
              (std::vector<std::string>{"Beach_2.jpg", "Beach_3.jpg", "NotebookImage_1.jpg"}));
}

TEST(SaveAllNames, OnlyAnImageExtensionIsCutAndTheNameBecomesOnePathElement) {
    const struct {
        std::string name;
        std::string file;
    } cases[] = {
        {"holiday.png", "holiday.jpg"},
        {"IMG_0001.JPG", "IMG_0001.jpg"},
        {"scan.TIFF", "scan.jpg"},
        {"Mr. Smith", "Mr. Smith.jpg"},  // text after a point is no extension unless an image's
        {"v1.2 draft", "v1.2 draft.jpg"},
        {"archive.2010", "archive.2010.jpg"},
        {"notes.txt", "notes.txt.jpg"},
        {"a.b.c", "a.b.c.jpg"},
        {"photo.jpg.png", "photo.jpg.jpg"},  // one extension only
        {"name.", "name..jpg"},
        {".jpg", "NotebookImage.jpg"},  // nothing left
        {"", "NotebookImage.jpg"},
        {".", "NotebookImage.jpg"},
        {"..", "NotebookImage.jpg"},
        {"...png", "NotebookImage.jpg"},
        {".hidden", "hidden.jpg"},  // never a hidden file
        {"..hidden.gif", "hidden.jpg"},
        {"../x", "_x.jpg"},
        {"a/b", "a_b.jpg"},
        {"a\\b.png", "a_b.jpg"},
        {std::string("a\0b", 3), "a_b.jpg"},
        {"tab\there\nline\x7F", "tab_here_line_.jpg"},
        {"Пляж Ялта", "Пляж Ялта.jpg"},
        {"海辺.png", "海辺.jpg"},
    };
    // Number 0 adds no suffix, as holiday.png giving holiday.jpg shows. Every result is also
    // checked for a slash or a NUL byte.
    for (const auto& c : cases) {
        const std::string file = SaveAllFileName(Stem(c.name), 0);
        EXPECT_EQ(file, c.file) << c.name;
        EXPECT_EQ(file.find('/'), std::string::npos) << c.name;
        EXPECT_EQ(file.find('\0'), std::string::npos) << c.name;
    }
}

TEST(SaveAllNames, LongNamesAreCutToFitAtACharacterBoundary) {
    // Three hundred single-byte letters are cut so that the name with its suffix is exactly 255
    // bytes, whether the number is 0, 7 or 12345.
    const std::string ascii(300, 'a');
    for (int n : {0, 7, 12345}) {
        const std::string file = SaveAllFileName(Stem(ascii), n);
        EXPECT_EQ(file.size(), 255u) << n;
        EXPECT_TRUE(file.ends_with(n == 0 ? ".jpg" : "_" + std::to_string(n) + ".jpg"));
    }
    // Two-byte letters: a cut in the middle of one would leave a broken character.
    std::string cyrillic;
    for (int i = 0; i < 200; ++i)
        cyrillic += "ж";
    const std::string file = SaveAllFileName(Stem(cyrillic), 1);
    EXPECT_LE(file.size(), 255u);
    // The suffix _1.jpg is 6 bytes. 124 two-byte letters make 248, for 254 in all. A 125th letter
    // would give 256, so one byte stays unused rather than splitting a letter.
    EXPECT_EQ(file.size(), 6u + 2u * 124u);
    EXPECT_EQ(file.substr(0, 248), cyrillic.substr(0, 248));
    EXPECT_TRUE(file.ends_with("_1.jpg"));
    // A short stem is kept whole and only gets its suffix.
    EXPECT_EQ(SaveAllFileName("short", 3), "short_3.jpg");
}

// Whatever a notebook's names hold, every file name is one path element that fits, and a name
// of whole UTF-8 characters keeps whole characters.
TEST(SaveAllNames, AnyNameGivesABareFileNameThatFits) {
    // The fixed seed makes any failure repeat with the same names.
    std::mt19937 random(18);
    const std::vector<std::string> pieces = {
        "a", ".", "/", "\\", "..", std::string(1, '\0'), "\n", "ж", "海", "😀", " ", "jpg", "\x7F"};
    for (int round = 0; round < 2000; ++round) {
        std::string name;
        // Names run from 0 to 399 pieces, and a piece can be up to four bytes (the emoji), so
        // names far longer than 255 bytes are covered.
        const int length = static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i)
            name += pieces[random() % pieces.size()];
        const std::string stem = Stem(name);
        // These numbers cover no suffix, the shortest suffix and a five-digit one.
        for (int n : {0, 1, 99999}) {
            const std::string file = SaveAllFileName(stem, n);
            ASSERT_TRUE(IsBareFileName(file)) << name;
            // A leading point would give a hidden file.
            ASSERT_NE(file[0], '.') << "a hidden file: " << name;
            ASSERT_LE(file.size(), 255u) << name;
            ASSERT_TRUE(WholeUtf8(file)) << "a character cut: " << name;
        }
    }
}

}  // namespace
}  // namespace kn
