/*
 * Checks how a notebook extension is tied to the program on a freedesktop-style desktop. The
 * checks cover the Exec value, the mimeapps.list edit, the files AssociateExtension writes under
 * the data and config homes, the index tools it runs, and real opens through gio and xdg-open.
 * SplitExec and KeyValue read the written entry independently of the writer, so a wrong quote or
 * escape shows as a wrong word list. Paths that need quotes or hold "%" are expected to go through
 * a launcher script in the data home. Paths that no entry can name must be refused before anything
 * is written.
 */
#include "platform/base/DesktopAssociation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

// A desktop's reading of an Exec value, written from the Desktop Entry rules rather than from
// the writer: first the escapes of every key-file string, then the split into words, where a
// word in double quotes takes '"', '`', '$' and '\' after a backslash literally (and not
// without one), a word outside quotes holds none of the reserved characters, and "%%" is one
// percent sign.
std::vector<std::string> SplitExec(const std::string& value) {
    // First pass, the key-file escapes: "\s", "\n", "\t" and "\r" become their characters. Any
    // other escaped character stands for itself, so a doubled backslash becomes one, and a lone
    // backslash at the end is kept.
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            unescaped += value[i];
            continue;
        }
        // The index moves past the escaped character, so "\\s" yields a backslash followed by "s",
        // not a space.
        const char next = value[++i];
        unescaped += next == 's'   ? ' '
                     : next == 'n' ? '\n'
                     : next == 't' ? '\t'
                     : next == 'r' ? '\r'
                                   : next;
    }
    // Second pass, the split into words. inWord notes a started word even when it is empty, so ""
    // still gives an empty word.
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (quoted) {
            const bool reserved = std::string("\"`$\\").find(c) != std::string::npos;
            // Inside quotes, a backslash takes the next character literally only if it is one of
            // the four reserved ones. Otherwise the backslash itself is checked as a reserved
            // character.
            if (c == '\\' && i + 1 < unescaped.size() &&
                std::string("\"`$\\").find(unescaped[i + 1]) != std::string::npos) {
                word += unescaped[++i];
            } else if (reserved && c != '"') {
                return {"(unescaped " + std::string(1, c) + " in quotes)"};
            } else if (c == '"') {
                quoted = false;
            } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
                word += '%';
                ++i;
            } else {
                word += c;
            }
        } else if (c == ' ') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (std::string("\t\n\r'\\><~|&;$*?#()`").find(c) != std::string::npos) {
            return {"(unquoted " + std::string(1, c) + ")"};
        } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
            word += '%';
            ++i;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no space after it, so it is pushed here.
    if (inWord)
        words.push_back(word);
    return words;
}

// The value of `key` in the first group of a key file.
std::string KeyValue(const std::string& keyFile, const std::string& key) {
    // The leading newline means a match always starts a line, and the file's first line, the group
    // header, is never taken as a key. The first match anywhere wins, and a missing key gives an
    // empty string.
    const std::string prefix = "\n" + key + "=";
    const size_t at = keyFile.find(prefix);
    if (at == std::string::npos)
        return {};
    const size_t start = at + prefix.size();
    // With no newline after the value, npos minus start is still huge and substr stops at the end.
    return keyFile.substr(start, keyFile.find('\n', start) - start);
}

// Quotes only where the path needs them: xdg-open's generic path keeps them as part of the name.
TEST(DesktopAssociationTest, ExecNamesExactlyTheProgramWhateverItsPathHolds) {
    const struct {
        std::string path;
        bool quoted;
    } rows[] = {
        {"/opt/kelvo/kelvonotebook", false},
        {"/opt/kelvo-1.0_beta+2/kelvo=notebook,x@y:z", false},
        {"/opt/100%/kelvonotebook", false},
        {"/srv/\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82/kelvonotebook", false},
        {"/home/ann/My Programs/kelvonotebook", true},
        {"/home/ann/\"quoted\" folder/kelvonotebook", true},
        {"/home/ann/it's/kelvonotebook", true},
        {"/srv/back\\slash/kelvonotebook", true},
        {"/srv/$HOME/kelvonotebook", true},
        {"/srv/$HOME and `date`/kelvonotebook", true},
        {"/srv/100% sure/%f %u/kelvonotebook", true},
        {"/srv/tab\there/line\nbreak/kelvonotebook", true},
        {"/srv/\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 & <more>; |pipe|/kelvonotebook",
         true},
        {"/srv/ leading and trailing /kelvonotebook ", true},
        {"/srv/~ann/kelvonotebook", true},
        {"/srv/a*b?c#d(e)/kelvonotebook", true},
    };
    for (const auto& [path, quoted] : rows) {
        SCOPED_TRACE(path);
        const std::string value = DesktopExecProgram(path) + " %f";
        // A tab or newline in the path must be written as an escape, because a key-file value ends
        // at the line break.
        EXPECT_EQ(value.find('\n'), std::string::npos) << "a key file value is one line";
        EXPECT_EQ(value.front() == '"', quoted);
        EXPECT_EQ(ExecNeedsQuotes(path), quoted);
        const std::vector<std::string> words = SplitExec(value);
        // ASSERT stops the row here, so words[1] is never read past the end.
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0], path);
        EXPECT_EQ(words[1], "%f");
    }
}

// The rows set the rules for editing mimeapps.list. A missing group is added, after a blank line
// when other groups exist. The new line goes at the end of the group's entries, ahead of the blank
// line before the next group. An old entry, even with spaces around "=", is replaced in its place,
// and later repeats are dropped. The same type in another group, or a longer type starting with
// it, stays. CR LF endings are kept, and a missing final line break is added.
TEST(DesktopAssociationTest, DefaultApplicationIsEditedLineByLine) {
    const std::string type = "application/x-kvbfile";
    const std::string id = "kelvonotebook.desktop";
    struct Row {
        const char* what;
        std::string before;
        std::string after;
    } const rows[] = {
        {"no file yet", "",
         "[Default Applications]\napplication/x-kvbfile=kelvonotebook.desktop\n"},
        {"other groups only", "[Added Associations]\nimage/png=gimp.desktop;\n",
         "[Added Associations]\nimage/png=gimp.desktop;\n\n[Default Applications]\n"
         "application/x-kvbfile=kelvonotebook.desktop\n"},
        {"the group with other entries, another group after it",
         "# mine\n[Default Applications]\ntext/plain=vim.desktop\n\n[Removed Associations]\n"
         "image/gif=eog.desktop\n",
         "# mine\n[Default Applications]\ntext/plain=vim.desktop\n"
         "application/x-kvbfile=kelvonotebook.desktop\n\n[Removed Associations]\n"
         "image/gif=eog.desktop\n"},
        {"an earlier default replaced in its place, a repeated one dropped",
         "[Default Applications]\napplication/x-kvbfile = old.desktop\ntext/plain=vim.desktop\n"
         "application/x-kvbfile=older.desktop\n",
         "[Default Applications]\napplication/x-kvbfile=kelvonotebook.desktop\n"
         "text/plain=vim.desktop\n"},
        {"same type in another group stays",
         "[Added Associations]\napplication/x-kvbfile=other.desktop;\n[Default Applications]\n",
         "[Added Associations]\napplication/x-kvbfile=other.desktop;\n[Default Applications]\n"
         "application/x-kvbfile=kelvonotebook.desktop\n"},
        {"a longer type with our type as its start stays",
         "[Default Applications]\napplication/x-kvbfile2=x.desktop\n",
         "[Default Applications]\napplication/x-kvbfile2=x.desktop\n"
         "application/x-kvbfile=kelvonotebook.desktop\n"},
        {"CR LF lines keep their endings", "[Default Applications]\r\ntext/plain=vim.desktop\r\n",
         "[Default Applications]\r\ntext/plain=vim.desktop\r\n"
         "application/x-kvbfile=kelvonotebook.desktop\r\n"},
        {"no final line break", "[Default Applications]\ntext/plain=vim.desktop",
         "[Default Applications]\ntext/plain=vim.desktop\n"
         "application/x-kvbfile=kelvonotebook.desktop\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string after = WithDefaultApplication(row.before, type, id);
        EXPECT_EQ(after, row.after);
        // Feeding the result back must change nothing; repeated associations rely on this.
        EXPECT_EQ(WithDefaultApplication(after, type, id), after) << "a second run changes nothing";
    }
}

// Invalid UTF-8 and a control character must raise Error before any write. No applications folder
// may appear.
TEST(DesktopAssociationTest, PathsADesktopEntryCannotNameAreRefused) {
    ScopedUserHome home;
    for (const std::string& path : {std::string("/srv/bad\xC3(utf8/kelvonotebook"),
                                    std::string("/srv/bell\a/kelvonotebook")}) {
        EXPECT_THROW(AssociateExtension("kvb", path, {}), Error);
    }
    EXPECT_FALSE(PathExists(JoinPath(UserDataHome(), "applications")));
}

// Every file Associate writes, relative to the data home, and mimeapps.list.
class AssociateTest : public ::testing::Test {
protected:
    // Each name in written is relative to the data home.
    std::string Data(const std::string& name) const { return JoinPath(UserDataHome(), name); }
    std::string MimeApps() const { return JoinPath(UserConfigHome(), "mimeapps.list"); }

    // Each icon is a size and its bytes. Each size gives two files, under apps and under
    // mimetypes.
    const std::vector<AssociationIcon> icons{{16, "png of 16"}, {48, "png of 48"}};
    // The order matters to the tests: index 1 is the 16-pixel apps icon, index 4 the 48-pixel type
    // icon, and the last entry is the desktop entry.
    const std::vector<std::string> written{
        "mime/packages/kelvonotebook-kvb.xml",
        "icons/hicolor/16x16/apps/kelvonotebook.png",
        "icons/hicolor/16x16/mimetypes/application-x-kvbfile.png",
        "icons/hicolor/48x48/apps/kelvonotebook.png",
        "icons/hicolor/48x48/mimetypes/application-x-kvbfile.png",
        "applications/kelvonotebook.desktop",
    };
    // Each test gets its own home; the data and config home paths read by the fixture point into
    // it.
    ScopedUserHome home;
};

TEST_F(AssociateTest, TwiceGivesTheSameFilesAndKeepsTheUsersOtherDefaults) {
    // The quotes in the folder name mean this program must be started through the launcher.
    const std::string program = JoinPath(home.Home(), "My \"Kelvo\" Programs/kelvonotebook");
    // mkdir must succeed, so the config home does not exist yet. The seeded mimeapps.list is then
    // the user's only one.
    ASSERT_EQ(mkdir(UserConfigHome().c_str(), 0700), 0);
    const std::string others =
        "[Default Applications]\ntext/plain=vim.desktop\n\n[Added Associations]\n"
        "image/png=gimp.desktop;\n";
    WriteFileBytes(MimeApps(), others);

    AssociateExtension("kvb", program, icons);
    std::vector<std::string> first;
    for (const std::string& name : written)
        first.push_back(ReadFileBytes(Data(name)));
    const std::string firstList = ReadFileBytes(MimeApps());
    // A second run must rewrite every file and mimeapps.list byte for byte.
    AssociateExtension("kvb", program, icons);
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(ReadFileBytes(Data(written[i])), first[i]) << written[i];
    EXPECT_EQ(ReadFileBytes(MimeApps()), firstList);

    // The icon bytes are written as given, to both the apps and the mimetypes file.
    EXPECT_EQ(first[1], "png of 16");
    EXPECT_EQ(first[4], "png of 48");
    // The default goes into the user's existing group, ahead of the blank line, and the other
    // group is left untouched.
    EXPECT_EQ(firstList,
              "[Default Applications]\ntext/plain=vim.desktop\n"
              "application/x-kvbfile=kelvonotebook.desktop\n\n[Added Associations]\n"
              "image/png=gimp.desktop;\n");

    // A path that needs quotes is started through the launcher, rewritten the same.
    const std::string entry = first.back();
    // A path holding quotes leaves the Exec value naming the launcher, with the file passed as
    // "%f".
    const std::vector<std::string> exec = SplitExec(KeyValue(entry, "Exec"));
    ASSERT_EQ(exec.size(), 2u) << entry;
    EXPECT_EQ(exec[0], LauncherPath(UserDataHome()));
    EXPECT_EQ(exec[1], "%f");
    EXPECT_EQ(ReadFileBytes(LauncherPath(UserDataHome())), LauncherScript(program));
    EXPECT_EQ(KeyValue(entry, "MimeType"), "application/x-kvbfile;");
    EXPECT_EQ(KeyValue(entry, "Name"), "Kelvo Notebook");
    EXPECT_EQ(KeyValue(entry, "Icon"), "kelvonotebook");
    // desktop-file-validate runs only where it is installed. Empty output means it found no
    // warnings or errors.
    if (!CommandOutput("command -v desktop-file-validate").empty()) {
        EXPECT_EQ(CommandOutput("desktop-file-validate '" + Data(written.back()) + "' 2>&1"), "");
    }
    // None of these folders may keep a file whose name holds the temporary save marker after a
    // successful run.
    for (const std::string& folder :
         {Data("applications"), Data("mime/packages"), UserConfigHome()})
        for (const std::string& name : FolderEntries(folder))
            EXPECT_EQ(name.find("kelvo-save"), std::string::npos) << "left behind: " << name;
}

// The space in "bin dir" makes the program need the launcher here.
TEST_F(AssociateTest, TheIndexesAreRebuiltAndADesktopFindsTheType) {
    const std::string program = JoinPath(home.Home(), "bin dir/kelvonotebook");
    AssociateExtension("kvb", program, icons);

    // update-mime-database and update-desktop-database ran on the user's folders.
    EXPECT_NE(CommandOutput("grep -c kvb '" + Data("mime/globs2") + "'"), "");
    EXPECT_NE(ReadFileBytes(Data("applications/mimeinfo.cache"))
                  .find("application/x-kvbfile=kelvonotebook.desktop;"),
              std::string::npos);

    // A program started afresh with these folders sees "x.kvb" as a notebook file, as Qt's
    // own MIME database reads them.
    const std::string type =
        CommandOutput("XDG_DATA_HOME='" + UserDataHome() + "' '" + KN_MIME_LOOKUP + "' x.kvb");
    EXPECT_EQ(type, "application/x-kvbfile\n");
    const std::string comment = CommandOutput("XDG_DATA_HOME='" + UserDataHome() + "' '" +
                                              KN_MIME_LOOKUP + "' x.kvb comment");
    EXPECT_EQ(comment, "Kelvo notebook\n");

    // xdg-mime, which desktops without a settings daemon ask, names the program as the default.
    if (!CommandOutput("command -v xdg-mime").empty()) {
        EXPECT_EQ(CommandOutput("xdg-mime query default application/x-kvbfile"),
                  "kelvonotebook.desktop\n");
    }
}

// The text as one word of the shell.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Both ways a desktop opens a notebook file start the program with the file, whatever the
// program's path holds: GLib's (gio open), and xdg-open's generic path, which desktops without
// XDG_CURRENT_DESKTOP take and which starts only an Exec whose program needs no quotes. A path
// that needs quotes or holds "%" is started through the launcher in the data home, which passes
// the file on.
TEST_F(AssociateTest, EveryDesktopStartsTheProgramWhateverItsPathHolds) {
    // Skipped unless all three tools are found, since both openers and the type lookup use them.
    if (CommandOutput("command -v gio").empty() || CommandOutput("command -v xdg-open").empty() ||
        CommandOutput("command -v mimetype").empty())
        GTEST_SKIP() << "gio, xdg-open or mimetype (libfile-mimeinfo-perl) is not installed";
    const struct {
        const char* folder;
        bool launcher;
    } rows[] = {
        {"plain", false}, {"bin dir", true},   {"it's \"quoted\" $HOME `x`", true},
        {"100%", true},   {"100% sure", true}, {"%f %u", true},
    };
    // A session of a plain window manager: no desktop named, no session bus; a display is
    // named, as xdg-open asks, but nothing is shown.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    // env -i drops the rest of the environment, so only these variables reach gio and xdg-open.
    const std::string env = "env -i PATH=" + Quoted(path) + " HOME=" + Quoted(home.Home()) +
                            " XDG_DATA_HOME=" + Quoted(UserDataHome()) +
                            " XDG_CONFIG_HOME=" + Quoted(UserConfigHome()) +
                            " DISPLAY=:kn-none DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent ";
    const std::string notebook = JoinPath(home.Home(), "my trip.kvb");
    WriteFileBytes(notebook, "a notebook");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        const std::string folder = JoinPath(home.Home(), row.folder);
        // mkdir must succeed, so each row's folder is new.
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string program = JoinPath(folder, "kelvonotebook");
        const std::string seen = JoinPath(home.Home(), "arguments");
        WriteRecordingProgram(program, seen);
        // The launcher from an earlier row is removed, so whether it exists afterwards reflects
        // this row alone.
        unlink(LauncherPath(UserDataHome()).c_str());

        AssociateExtension("kvb", program, icons);
        const std::string execValue =
            KeyValue(ReadFileBytes(Data("applications/kelvonotebook.desktop")), "Exec");
        // No double quote in any row: the program is named bare, or the launcher is, whose data
        // home path needs no quotes.
        EXPECT_EQ(execValue.find('"'), std::string::npos) << execValue;
        const std::vector<std::string> exec = SplitExec(execValue);
        ASSERT_EQ(exec.size(), 2u);
        EXPECT_EQ(exec[0], row.launcher ? LauncherPath(UserDataHome()) : program);
        EXPECT_EQ(PathExists(LauncherPath(UserDataHome())), row.launcher);

        const std::string gio = CommandOutput(env + "gio mime application/x-kvbfile 2>&1");
        // The quotes around the type depend on the locale.
        const std::string firstLine = gio.substr(0, gio.find('\n'));
        EXPECT_TRUE(firstLine.starts_with("Default application for ") &&
                    (firstLine.ends_with("x-kvbfile?: kelvonotebook.desktop") ||
                     firstLine.ends_with("x-kvbfile”: kelvonotebook.desktop")))
            << gio;
        for (const char* opener : {"gio open", "xdg-open"}) {
            SCOPED_TRACE(opener);
            unlink(seen.c_str());
            // "echo $?" adds the exit status, so "0\n" means the opener printed nothing and exited
            // with 0.
            EXPECT_EQ(CommandOutput(env + opener + " " + Quoted(notebook) + " 2>&1; echo $?"),
                      "0\n");
            // The recording program writes its own path and then the file, each followed by "|".
            // The real program must therefore get exactly the notebook as its one argument.
            EXPECT_EQ(AwaitRecord(seen), program + "|" + notebook + "|");
        }
    }
}

// Where the data home's own path needs quotes, a launcher there helps only GLib's desktops, so
// only a program path with "%" is started through it; a path without one is named in quotes.
TEST(DesktopAssociationTest, TheEntryNamesTheProgramUnquotedWhereItCan) {
    const struct {
        const char* dataHome;
        const char* program;
        bool launcher;
        bool quoted;
    } rows[] = {
        {"data", "/opt/kelvo/kelvonotebook", false, false},
        {"data", "/opt/My Apps/kelvonotebook", true, false},
        {"data", "/opt/50%/kelvonotebook", true, false},
        {"my data", "/opt/kelvo/kelvonotebook", false, false},
        {"my data", "/opt/My Apps/kelvonotebook", false, true},
        {"my data", "/opt/50%/kelvonotebook", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.dataHome) + ", " + row.program);
        // A new home for each row, so no launcher or entry is carried over from the row before.
        ScopedUserHome home;
        const std::string data = JoinPath(home.Home(), row.dataHome);
        ASSERT_EQ(setenv("XDG_DATA_HOME", data.c_str(), 1), 0);
        AssociateExtension("kvb", row.program, {});
        const std::string execValue =
            KeyValue(ReadFileBytes(JoinPath(data, "applications/kelvonotebook.desktop")), "Exec");
        EXPECT_EQ(execValue.front() == '"', row.quoted) << execValue;
        const std::vector<std::string> exec = SplitExec(execValue);
        ASSERT_EQ(exec.size(), 2u) << execValue;
        EXPECT_EQ(exec[0], row.launcher ? LauncherPath(data) : std::string(row.program));
        EXPECT_EQ(PathExists(LauncherPath(data)), row.launcher);
    }
}

// A program path with "%" needs the launcher, and the launcher cannot sit in a folder whose own
// path holds "%". So this fails with Error before the data home is created.
TEST(DesktopAssociationTest, ADataHomeWithAPercentSignCannotHoldTheLauncher) {
    ScopedUserHome home;
    const std::string data = JoinPath(home.Home(), "data 100%");
    ASSERT_EQ(setenv("XDG_DATA_HOME", data.c_str(), 1), 0);
    try {
        AssociateExtension("kvb", "/srv/50% off/kelvonotebook", {});
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot associate notebook files: the folder \"" + data +
                      "\" holds \"%\", which desktops cannot start a program from");
    }
    EXPECT_FALSE(PathExists(data));
    // A program path without one needs no launcher there.
    EXPECT_NO_THROW(AssociateExtension("kvb", "/srv/plain/kelvonotebook", {}));
}

// The link must stay a link, and the new default must land in the file it points to.
TEST_F(AssociateTest, AMimeappsListThatIsALinkStaysALink) {
    TempDir dotfiles;
    const std::string kept = dotfiles.File("mimeapps.list");
    WriteFileBytes(kept, "[Default Applications]\ntext/plain=vim.desktop\n");
    ASSERT_EQ(mkdir(UserConfigHome().c_str(), 0700), 0);
    ASSERT_EQ(symlink(kept.c_str(), MimeApps().c_str()), 0);
    AssociateExtension("kvb", "/opt/kelvonotebook", icons);
    struct stat info {};
    ASSERT_EQ(lstat(MimeApps().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadFileBytes(kept),
              "[Default Applications]\ntext/plain=vim.desktop\n"
              "application/x-kvbfile=kelvonotebook.desktop\n");
}

TEST_F(AssociateTest, MissingIndexProgramsChangeNothing) {
    TempDir emptyPath;
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // PATH names an empty folder, so none of the index programs can be found; it is set back
    // before the checks.
    setenv("PATH", emptyPath.Path().c_str(), 1);
    EXPECT_NO_THROW(AssociateExtension("kvb", "/opt/kelvonotebook", icons));
    setenv("PATH", savedPath.c_str(), 1);
    for (const std::string& name : written)
        EXPECT_TRUE(PathExists(Data(name))) << name;
    EXPECT_TRUE(PathExists(MimeApps()));
    // mime.cache is absent because update-mime-database never ran. Every other file is still
    // written.
    EXPECT_FALSE(PathExists(Data("mime/mime.cache")));
}

// A folder where the desktop entry goes makes the write fail. The error names the entry, the MIME
// package written before it stays, and mimeapps.list is never reached.
TEST_F(AssociateTest, AFileThatCannotBeWrittenIsNamedAndEarlierFilesStay) {
    // A folder where the desktop entry should go.
    ASSERT_EQ(system(("mkdir -p '" + Data("applications/kelvonotebook.desktop") + "'").c_str()), 0);
    try {
        AssociateExtension("kvb", "/opt/kelvonotebook", icons);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("kelvonotebook.desktop"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(PathExists(Data("mime/packages/kelvonotebook-kvb.xml")));
    EXPECT_FALSE(PathExists(MimeApps()));

    // A file where a folder should be.
    RemoveTree(home.Home() + "/.local");
    // The data home lies under .local in this home, so a plain file there blocks every folder
    // below it, and the error names it.
    WriteFileBytes(home.Home() + "/.local", "not a folder");
    try {
        AssociateExtension("kvb", "/opt/kelvonotebook", icons);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(".local"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace kn::test
