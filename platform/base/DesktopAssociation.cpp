#include "platform/base/DesktopAssociation.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/base/AtomicFile.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/Paths.h"
#include "platform/base/UnicodeText.h"
#include "platform/base/UniqueFd.h"
#include "platform/base/WholeFile.h"

extern char** environ;

namespace kn {
namespace {

constexpr char kProgramId[] = "kelvonotebook";
constexpr char kProgramName[] = "Kelvo Notebook";
constexpr char kTypeComment[] = "Kelvo notebook";
constexpr char kDefaultGroup[] = "[Default Applications]";

// An XDG base folder: the variable when it holds an absolute path, else the folder under HOME.
std::string XdgFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    return JoinPath(HomeFolder(), underHome);
}

// Key files hold UTF-8 text without control characters; line breaks and tabs have escapes.
void CheckDesktopText(const std::string& programPath) {
    bool controls = false;
    for (char c : programPath) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\r' && c != '\t') || byte == 0x7F)
            controls = true;
    }
    if (controls || !IsValidUtf8(programPath))
        throw Error("The program's path \"" + programPath +
                    "\" holds characters that a desktop entry cannot name; move the program to "
                    "a folder with another name.");
}

void CheckExtension(const std::string& extension) {
    bool plain = !extension.empty();
    for (char c : extension)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    if (!plain)
        throw Error("Cannot associate the extension \"" + extension +
                    "\": only lower-case letters and digits are supported.");
}

// Creates `path` and the folders above it that are missing (mode 0755 less the umask).
void MakeFolders(const std::string& path) {
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (::mkdir(folder.c_str(), 0755) != 0) {
            const int reason = errno;
            struct stat info {};
            if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                ThrowSystemError("Cannot create folder", folder,
                                 reason == EEXIST ? ENOTDIR : reason);
        }
        if (end == std::string::npos)
            return;
    }
}

// The user's own file, read whole; a missing file reads as empty.
std::string ReadUserFile(const std::string& path) {
    constexpr uint64_t kLimit = 16u << 20;
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        if (errno == ENOENT)
            return {};
        ThrowSystemError("Cannot read", path, errno);
    }
    const std::vector<uint8_t> bytes = ReadWholeOpenFile(
        fd.Get(), path, kLimit, "Cannot read \"" + path + "\": the file is larger than 16 MiB.");
    return std::string(bytes.begin(), bytes.end());
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    MakeFolders(FolderOf(path));
    AtomicFile file(path, 0644);
    file.Write(bytes);
    file.Commit();
}

// The icon name of a MIME type: the type with "-" for its "/".
std::string TypeIconName(const std::string& extension) {
    std::string icon = AssociatedMimeType(extension);
    icon[icon.find('/')] = '-';
    return icon;
}

std::string MimePackage(const std::string& extension) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    xml += "  <mime-type type=\"" + AssociatedMimeType(extension) + "\">\n";
    xml += std::string("    <comment>") + kTypeComment + "</comment>\n";
    xml += "    <icon name=\"" + TypeIconName(extension) + "\"/>\n";
    xml += "    <glob pattern=\"*." + extension + "\"/>\n";
    xml += "  </mime-type>\n";
    xml += "</mime-info>\n";
    return xml;
}

// GLib checks the first word of an Exec line before it expands its field codes, so a "%" there
// (correctly written "%%") names a program that does not exist, and the entry is dropped.
bool StartableByDesktops(const std::string& path) {
    return path.find('%') == std::string::npos;
}

// xdg-open's generic path (desktops that set no XDG_CURRENT_DESKTOP) splits an Exec line at its
// blanks and keeps quotes as part of the program's name: it starts only a program whose path
// needs no quoting, and a path with "%" GLib cannot start at all.
bool StartableByEveryDesktop(const std::string& path) {
    return StartableByDesktops(path) && !ExecNeedsQuotes(path);
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// The program the desktop entry starts: the program itself, or, where a desktop cannot start it by
// its path, a launcher script in the data home that starts it. A launcher whose own path needs
// quotes helps only GLib's desktops, and only a program path with "%" needs it there.
std::string DesktopStartable(const std::string& programPath, const std::string& data) {
    if (StartableByEveryDesktop(programPath))
        return programPath;
    const std::string launcher = LauncherPath(data);
    if (StartableByDesktops(programPath) && !StartableByEveryDesktop(launcher))
        return programPath;
    MakeFolders(FolderOf(launcher));
    AtomicFile file(launcher, 0755, true);
    file.Write(LauncherScript(programPath));
    file.Commit();
    return launcher;
}

std::string DesktopEntry(const std::string& extension, const std::string& programPath) {
    std::string entry = "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += std::string("Name=") + kProgramName + "\n";
    entry += "Comment=Collect, annotate and publish photos as a notebook\n";
    entry += "Exec=" + DesktopExecProgram(programPath) + " %f\n";
    entry += std::string("Icon=") + kProgramId + "\n";
    entry += "Terminal=false\n";
    entry += "Categories=Graphics;Photography;\n";
    entry += "MimeType=" + AssociatedMimeType(extension) + ";\n";
    return entry;
}

// Runs a helper program found on PATH and waits for it. Its absence or failure is no error of
// ours: the files it would index are read without the index too.
void RunHelper(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The window program may block or catch signals; the helper starts with the defaults.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = -1;
    const int started = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return;
    int status = 0;
    RetryInterrupted([&] { return ::waitpid(child, &status, 0); });
}

// Where a file that may be a symbolic link really is: users keep their configuration files as
// links into a folder of their own, and replacing the link by a file would cut it off from there.
std::string ThroughLink(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// The line without its line ending and the blanks around it.
std::string Trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

bool IsGroupHeader(const std::string& trimmed) {
    return !trimmed.empty() && trimmed.front() == '[';
}

// The key of an entry line, empty for blank lines, comments and group headers.
std::string KeyOf(const std::string& trimmed) {
    if (trimmed.empty() || trimmed.front() == '#' || IsGroupHeader(trimmed))
        return {};
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos)
        return {};
    return Trimmed(trimmed.substr(0, equals));
}

}  // namespace

std::string UserDataHome() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string UserConfigHome() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string LauncherPath(const std::string& dataHome) {
    return JoinPath(dataHome, std::string(kProgramId) + "/" + kProgramId + "-launcher");
}

std::string AssociatedMimeType(const std::string& extension) {
    return "application/x-" + extension + "file";
}

bool ExecNeedsQuotes(const std::string& programPath) {
    return programPath.empty() ||
           programPath.find_first_of(kExecReservedCharacters) != std::string::npos;
}

std::string DesktopExecProgram(const std::string& programPath) {
    const bool quotes = ExecNeedsQuotes(programPath);
    std::string quoted = quotes ? "\"" : "";
    for (char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    if (quotes)
        quoted += '"';

    std::string value;
    for (char c : quoted) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\r':
                value += "\\r";
                break;
            case '\t':
                value += "\\t";
                break;
            default:
                value += c;
        }
    }
    return value;
}

std::string WithDefaultApplication(const std::string& mimeAppsList, const std::string& mimeType,
                                   const std::string& desktopId) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < mimeAppsList.size();) {
        size_t end = mimeAppsList.find('\n', start);
        if (end == std::string::npos)
            end = mimeAppsList.size();
        lines.push_back(mimeAppsList.substr(start, end - start));
        start = end + 1;
    }
    const std::string entry = mimeType + "=" + desktopId;

    std::vector<std::string> out;
    bool inGroup = false, groupSeen = false, written = false;
    size_t insertAt = 0;  // in `out`: behind the last entry of the group seen so far
    std::string lineEnd;  // the group header's own: "\r" in a file of CR LF lines
    const auto insertEntry = [&] {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertAt), entry + lineEnd);
        written = true;
    };
    for (const std::string& line : lines) {
        const std::string trimmed = Trimmed(line);
        if (IsGroupHeader(trimmed)) {
            if (inGroup && !written)
                insertEntry();
            inGroup = trimmed == kDefaultGroup;
            out.push_back(line);
            if (inGroup) {
                groupSeen = true;
                insertAt = out.size();
                lineEnd = !line.empty() && line.back() == '\r' ? "\r" : "";
            }
            continue;
        }
        const std::string key = inGroup ? KeyOf(trimmed) : std::string();
        if (key == mimeType && inGroup) {
            // The type's first entry becomes ours in its place; later ones would contradict it.
            if (!written) {
                out.push_back(entry + (!line.empty() && line.back() == '\r' ? "\r" : ""));
                written = true;
            }
            continue;
        }
        out.push_back(line);
        if (!key.empty())
            insertAt = out.size();
    }
    if (inGroup && !written)
        insertEntry();
    if (!groupSeen) {
        if (!out.empty() && !Trimmed(out.back()).empty())
            out.push_back("");
        out.push_back(kDefaultGroup);
        out.push_back(entry);
    }

    std::string text;
    for (const std::string& line : out)
        text += line + '\n';
    return text;
}

std::string LauncherScript(const std::string& programPath) {
    return "#!/bin/sh\n# Starts Kelvo Notebook for the desktop, whose entries cannot name its "
           "path.\n"
           "exec " +
           ShellQuoted(programPath) + " \"$@\"\n";
}

void AssociateExtension(const std::string& extension, const std::string& programPath,
                        const std::vector<AssociationIcon>& icons) {
    CheckExtension(extension);
    CheckDesktopText(programPath);
    const std::string data = UserDataHome();
    // Refused before anything is written: a data home GLib's desktops cannot start from.
    if (!StartableByDesktops(programPath) && !StartableByDesktops(LauncherPath(data)))
        throw Error("Cannot associate notebook files: the folder \"" + data +
                    "\" holds \"%\", which desktops cannot start a program from");
    const std::string config = UserConfigHome();
    const std::string type = AssociatedMimeType(extension);
    const std::string typeIcon = TypeIconName(extension);

    const std::string mime = JoinPath(data, "mime");
    WriteWholeFile(JoinPath(mime, std::string("packages/") + kProgramId + "-" + extension + ".xml"),
                   MimePackage(extension));
    for (const AssociationIcon& icon : icons) {
        const std::string size = std::to_string(icon.size) + "x" + std::to_string(icon.size);
        const std::string folder = JoinPath(data, "icons/hicolor/" + size);
        WriteWholeFile(JoinPath(folder, std::string("apps/") + kProgramId + ".png"), icon.png);
        WriteWholeFile(JoinPath(folder, "mimetypes/" + typeIcon + ".png"), icon.png);
    }
    const std::string applications = JoinPath(data, "applications");
    const std::string desktopId = std::string(kProgramId) + ".desktop";
    WriteWholeFile(JoinPath(applications, desktopId),
                   DesktopEntry(extension, DesktopStartable(programPath, data)));

    const std::string mimeApps = ThroughLink(JoinPath(config, "mimeapps.list"));
    WriteWholeFile(mimeApps, WithDefaultApplication(ReadUserFile(mimeApps), type, desktopId));

    RunHelper({"update-mime-database", mime});
    RunHelper({"update-desktop-database", applications});
}

}  // namespace kn
