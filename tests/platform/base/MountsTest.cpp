/*
 * Checks ParseMountTable, which splits mount table text into TMountEntry records of source, folder
 * and type. It also checks IsUserVolume, which tells from such a record whether the mount counts
 * as a user's volume.
 */
#include "platform/base/Mounts.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

TEST(MountsTest, ParsesTheTableAndUndoesItsEscapes) {
    // Six lines become four entries: the two-field line and the empty line are dropped. A tab
    // separates fields like a space, and a last line without a newline is kept.
    const std::string table =
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1 /media/ann/My\\040Photos vfat rw 0 0\n"
        "short line\n"
        "\n"
        "/dev/sdc1\t/mnt/back\\134slash ext4 rw 0 0";
    const std::vector<TMountEntry> entries = ParseMountTable(table);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].Folder, "/");
    EXPECT_EQ(entries[1].Type, "proc");
    EXPECT_EQ(entries[2].Source, "/dev/sdb1");
    EXPECT_EQ(entries[2].Folder, "/media/ann/My Photos");
    // Octal escapes are decoded: \040 is 32, a space, and \134 is 92, a backslash.
    EXPECT_EQ(entries[3].Folder, "/mnt/back\\slash");
    // A backslash not followed by three octal digits stays.
    EXPECT_EQ(ParseMountTable("a /x\\9 t\n")[0].Folder, "/x\\9");
    // Only two octal digits follow the backslash, so the text is kept as it stands.
    EXPECT_EQ(ParseMountTable("a /x\\04 t\n")[0].Folder, "/x\\04");
}

TEST(MountsTest, UserVolumesAreDevicesAndSharesOutsideTheSystemFolders) {
    const struct {
        TMountEntry entry;
        bool volume;
    } cases[] = {
        {{"/dev/sdb1", "/media/ann/USB", "vfat"}, true},
        {{"/dev/sdc1", "/run/media/ann/CARD", "exfat"}, true},
        {{"/dev/nvme0n1p3", "/home", "ext4"}, true},
        {{"//server/share", "/mnt/share", "cifs"}, true},
        {{"/dev/sda1", "/", "ext4"}, false},
        {{"/dev/sda2", "/boot/efi", "vfat"}, false},
        {{"/dev/loop3", "/snap/core/1", "squashfs"}, false},
        {{"/dev/loop4", "/mnt/image", "iso9660"}, false},
        {{"/dev/sda1", "/etc/hosts", "ext4"}, false},
        {{"tmpfs", "/tmp", "tmpfs"}, false},
        {{"proc", "/proc", "proc"}, false},
        {{"/dev/sdd1", "/run/user/1000/x", "ext4"}, false},
        {{"/dev/sdd1", "relative", "ext4"}, false},
        {{"/dev/sdd1", "/bootstrap", "ext4"}, true},
    };
    // /bootstrap is accepted while /boot/efi is not, so a system folder matches only as a whole
    // path component, not as a text prefix.
    for (const auto& c : cases)
        EXPECT_EQ(IsUserVolume(c.entry), c.volume) << c.entry.Folder;
}

}  // namespace
}  // namespace kn
