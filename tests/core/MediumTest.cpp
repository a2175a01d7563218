/*
 * Checks what is found out about the file system under an open folder: its family, the name shown
 * for it, its free space and the file names it accepts. The rules for names and for FUSE mounts
 * are run over tables of strings and need no mount. The other tests open real folders of the
 * machine and compare the usual answer with the one found from a mount table handed in as text, so
 * their outcome must not depend on which file systems happen to be mounted.
 */
#include "platform/Medium.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace sortena::platform;

namespace {

TEST(NameFitsMedium, FatAndExFatRefuseWindowsReservedCharactersAndTrailingDotsOrSpaces)
{
    struct Case {
        std::string Name;
        bool Fits;
    };
    const Case cases[] = {
        {"AA001_song.mp3", true}, {"AA001_曲.mp3", true}, {"a b.mp3", true}, {".hidden", true},
        {"a:b.mp3", false},       {"a?.mp3", false},      {"a*b", false},   {"\"q\"", false},
        {"a<b>", false},          {"a|b", false},         {"a\\b", false},  {"tab\there", false},
        {"name.", false},         {"name ", false},       {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameFitsMedium(c.Name, FsFamily::Fat), c.Fits) << c.Name;
        EXPECT_EQ(NameFitsMedium(c.Name, FsFamily::ExFat), c.Fits) << c.Name;
        // The POSIX file systems, and NTFS as Linux mounts it, take them all.
        EXPECT_TRUE(NameFitsMedium(c.Name, FsFamily::Other) || c.Name.empty()) << c.Name;
        // The empty name is left out of this check, so nothing is laid down for it on these two
        // families.
        EXPECT_TRUE(NameFitsMedium(c.Name, FsFamily::Ntfs) || c.Name.empty()) << c.Name;
    }
}

// Builds a boot sector of 512 zero bytes with the text at the offset and, if asked, 55 AA in the
// last two bytes. Sector(82, "FAT32   ") fills bytes 82 to 89. The text must end before byte 510,
// or the signature would overwrite it.
std::string Sector(std::size_t offset, std::string_view text, bool signature = true)
{
    std::string s(512, '\0');
    s.replace(offset, text.size(), text);
    if (signature) {
        s[510] = '\x55';
        s[511] = static_cast<char>(0xAA);
    }
    return s;
}

TEST(FuseFamily, ToldByTheMountsTypeThenUdevThenTheBootSector)
{
    struct Case {
        const char* What;
        std::string Type;
        std::string Udev;
        std::string Boot;
        FsFamily Family;
    };
    // Each row leaves the sources it does not test empty, so the answer can come only from the one
    // it names. FAT text without the signature is not enough, and a sector of five bytes must be
    // refused by its length before any offset in it is read.
    const Case cases[] = {
        {"fusefat", "fuse.fusefat", "", "", FsFamily::Fat},
        {"ntfs-3g by subtype", "fuseblk.ntfs-3g", "", "", FsFamily::Ntfs},
        {"exfat subtype", "fuse.exfat", "", "", FsFamily::ExFat},
        {"udev says vfat", "fuseblk", "vfat", "", FsFamily::Fat},
        {"udev says exfat", "fuseblk", "exfat", "", FsFamily::ExFat},
        {"exFAT boot sector", "fuseblk", "", Sector(3, "EXFAT   "), FsFamily::ExFat},
        {"NTFS boot sector", "fuse", "", Sector(3, "NTFS    "), FsFamily::Ntfs},
        {"FAT32 boot sector", "fuseblk", "", Sector(82, "FAT32   "), FsFamily::Fat},
        {"FAT16 boot sector", "fuseblk", "", Sector(54, "FAT16   "), FsFamily::Fat},
        {"FAT text without the signature", "fuseblk", "", Sector(82, "FAT32   ", false), FsFamily::Other},
        {"sshfs", "fuse.sshfs", "", "", FsFamily::Other},
        {"short sector", "fuseblk", "", "EXFAT", FsFamily::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::FuseFamily(c.Type, c.Udev, c.Boot), c.Family) << c.What;
}

TEST(DescribeMedium, NamesTheFileSystemOfAFolder)
{
    const int fd = open("/tmp", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const MediumInfo medium = DescribeMedium(fd);
    const FreeSpace space = QueryFreeSpace(fd);
    // Both answers are held by value, so the folder can be closed before the checks.
    close(fd);
    EXPECT_FALSE(medium.TypeName.empty());  // found in mountinfo by the folder's device number
    EXPECT_EQ(DisplayName(medium), medium.TypeName);
    EXPECT_TRUE(space.Known);
    EXPECT_GE(space.BlockSize, 512u);
    // A single byte takes up a whole block, an exact multiple is not pushed to the next one, and
    // nothing stays nothing.
    EXPECT_EQ(RoundUpToBlock(1, 4096), 4096u);
    EXPECT_EQ(RoundUpToBlock(4096, 4096), 4096u);
    EXPECT_EQ(RoundUpToBlock(0, 4096), 0u);
    // For a FUSE mount the family is shown in place of the raw type.
    EXPECT_EQ(DisplayName(MediumInfo{FsFamily::Fat, "fuse.fusefat", true, true, 0}), "FAT (FUSE)");
}

// The name of a folder's file system is the mount table's, however it was found (where the kernel
// tells one mount's type, the table is not read for it).
TEST(DescribeMedium, NamesTheFileSystemAsTheMountTableDoes)
{
    std::string table;
    {
        std::ifstream in("/proc/self/mountinfo");
        // Read to the end through iterators, because files under /proc report a size of zero and
        // cannot be measured first.
        table.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (table.empty())
        GTEST_SKIP() << "no mount table here";
    for (const char* folder : {"/", "/tmp", "/proc", "/dev/shm", "/sys"}) {
        SCOPED_TRACE(folder);
        const int fd = open(folder, O_RDONLY | O_DIRECTORY);
        // Not every system or container has all of these folders; a missing one is passed over.
        if (fd < 0)
            continue;
        const MediumInfo fromTable = detail::DescribeMedium(fd, true, &table);
        if (!fromTable.TypeName.empty() && fromTable.TypeName != "fuse") {
            EXPECT_EQ(DescribeMedium(fd).TypeName, fromTable.TypeName);
        }
        close(fd);
    }
}

// In a chroot the mount table lists no mount for the root's file system: the name then comes from
// statfs, the same as the table's for the common ones.
TEST(DescribeMedium, NamesTheFileSystemWhereTheMountTableListsNoMount)
{
    const std::string empty;
    // One table has no lines at all, the other has a line for a different mount. Both must lead to
    // the fallback.
    const std::string unrelated = "26 32 0:24 / /proc rw,relatime - proc proc rw\n";
    for (const char* folder : {"/tmp", "/proc", "/dev/shm"}) {
        SCOPED_TRACE(folder);
        const int fd = open(folder, O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            continue;
        const MediumInfo listed = DescribeMedium(fd);
        for (const std::string* table : {&empty, &unrelated}) {
            const MediumInfo unlisted = detail::DescribeMedium(fd, true, table);
            EXPECT_FALSE(unlisted.TypeName.empty());
            const std::string& name = listed.TypeName;
            // statfs gives a number, not a name, and some systems share one, as ext2, ext3 and
            // ext4 do. The names are compared only for this list, but the family has to agree for
            // every folder.
            if (name == "ext4" || name == "xfs" || name == "btrfs" || name == "tmpfs" || name == "overlay" || name == "proc") {
                EXPECT_EQ(unlisted.TypeName, name);
            }
            EXPECT_EQ(unlisted.Family, listed.Family);
        }
        close(fd);
    }
}

}  // namespace
