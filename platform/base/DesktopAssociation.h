#pragma once

#include <string>
#include <vector>

namespace kn {

// One picture of the program's icon: a square PNG image of `size` pixels.
struct AssociationIcon {
    int size = 0;
    std::string png;
};

// The user's own data and configuration folders of the desktop: $XDG_DATA_HOME (by default
// $HOME/.local/share) and $XDG_CONFIG_HOME (by default $HOME/.config). A variable that does not
// hold an absolute path is passed over, as the desktop does. Raises kn::Error when HOME is needed
// and is not an absolute path either.
std::string UserDataHome();
std::string UserConfigHome();

// The characters that an Exec value's word may hold only in double quotes.
inline constexpr char kExecReservedCharacters[] = " \t\n\r\"'\\><~|&;$*?#()`";

// Whether the program path must stand in double quotes as the first word of an Exec value.
bool ExecNeedsQuotes(const std::string& programPath);

// The program path as the first word of a desktop entry's Exec value: as it is where it needs no
// quotes, else in double quotes, with '"', '`', '$' and '\' escaped by a backslash inside them;
// '%' doubled; then escaped as every string value of a key file is ('\' doubled, line breaks and
// tabs as \n, \r, \t), so that a desktop splits it back into exactly the path whatever
// characters the path holds.
std::string DesktopExecProgram(const std::string& programPath);

// `mimeAppsList` (the text of a mimeapps.list file, possibly empty) with `mimeType=desktopId` as
// the only entry of mimeType in its [Default Applications] group. Edited line by line: every other
// line, group, comment and line ending stays as it was; the entry replaces the group's first
// entry of that type, or follows the group's last entry, or comes with a new group at the end.
std::string WithDefaultApplication(const std::string& mimeAppsList, const std::string& mimeType,
                                   const std::string& desktopId);

// Makes the desktop show files "*.<extension>" with the program's icon and open them with the
// program at programPath, for this user only:
//   <data>/mime/packages/kelvonotebook-<extension>.xml   the type application/x-<extension>file
//   <data>/icons/hicolor/<n>x<n>/apps/kelvonotebook.png  the program's icon, one per size
//   <data>/icons/hicolor/<n>x<n>/mimetypes/application-x-<extension>file.png  the type's icon
//   <data>/applications/kelvonotebook.desktop            the program, opening one file
//   <data>/kelvonotebook/kelvonotebook-launcher          only where the program's path holds
//                                                        "%" or needs quotes: the entry starts
//                                                        the program through it (see
//                                                        LauncherPath)
//   <config>/mimeapps.list                               the program as the type's default
//                                                        (when it is a link, the file it names)
// then runs update-mime-database and update-desktop-database on those folders; that they are
// missing or fail changes nothing (the files are in place and are read without them as well).
// Each file is written through a temporary file renamed over it, so running this again gives
// the same files. A folder or file that cannot be written raises kn::Error naming it; the files
// written before it stay.
void AssociateExtension(const std::string& extension, const std::string& programPath,
                        const std::vector<AssociationIcon>& icons);

// The launcher script AssociateExtension writes where the program's path holds "%", which
// GLib-based desktops cannot start from a desktop entry, or needs quotes, which xdg-open's generic
// path keeps as part of the name: "<data>/kelvonotebook/kelvonotebook-launcher", which starts the
// program with its arguments. A data home that holds "%" itself is refused; one whose path needs
// quotes gets no launcher unless the program's path holds "%": the entry then names the program
// in quotes, which GLib's desktops start (and xdg-open's generic path does not).
std::string LauncherPath(const std::string& dataHome);
// The shell script that starts the program with the arguments it is given.
std::string LauncherScript(const std::string& programPath);

// The MIME type that AssociateExtension declares: "application/x-<extension>file".
std::string AssociatedMimeType(const std::string& extension);

}  // namespace kn
