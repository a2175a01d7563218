// What kind of medium a folder lives on, and what a copy has to respect there: USB sticks, SD cards
// and phones carry FAT or exFAT, often mounted through FUSE, where names, file sizes and the ways of
// publishing a file are narrower than on the disk the files come from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sortena::platform {

enum class FsFamily {
    Other,  // ext4, xfs, btrfs, tmpfs, network file systems: the POSIX rules
    Fat,    // FAT12/16/32 (vfat, msdos, fusefat): Windows' name rules, files below 4 GiB
    ExFat,  // exFAT: Windows' name rules, no size limit worth the name
    Ntfs,   // NTFS (ntfs3, ntfs-3g)
};

struct MediumInfo {
    FsFamily Family = FsFamily::Other;
    std::string TypeName;            // as the system names it: "ext4", "vfat", "fuse.fusefat", "fuseblk" ...
    bool Fuse = false;               // served by a program through FUSE
    bool Removable = false;          // a removable device or a FUSE mount: flushed at the end of a run
    std::uint64_t MaxFileSize = 0;   // the largest file the medium can hold; 0 when it sets no limit
};

// The medium of the open folder. Looks at statfs first, and for a FUSE mount at its entry in
// /proc/self/mountinfo, what udev found on the device and, where it can be read, the volume's boot
// sector. The name is the mount table's, or where it lists no mount for the folder (a chroot),
// statfs' for its magic number. Without named, TypeName is left empty where statfs alone tells the
// rest (a copy needs no name).
MediumInfo DescribeMedium(int dirFd, bool named = true);

// Who the medium is, the same each time it is mounted, on any machine: the file system's UUID or
// volume serial ("uuid:1234-ABCD"), from its super block or FAT/exFAT/NTFS boot sector where the
// device can be read, else from the udev database; else its statfs f_fsid ("fsid:..."), else its
// device number ("dev:...", which lasts only as long as the mount: FUSE programs that read an image
// the system does not name). Empty when the folder cannot be looked at.
std::string MediumIdentity(int dirFd);

// False when two identities name different media; true when they are the same, or when either lasts
// only for its mount (and so cannot tell). For what asks more proof of each file (an undo); what
// removes on the journal's word alone compares the identities themselves.
bool SameMedium(std::string_view a, std::string_view b);

// A short name of the family for messages: "FAT", "exFAT", "NTFS"; empty for Other.
std::string_view FamilyName(FsFamily family);

// The medium for people: "FAT (FUSE)", "exFAT", "ext4" ...
std::string DisplayName(const MediumInfo& medium);

// True when the medium can hold a file of this name. FAT and exFAT refuse " * : < > ? \ | and the
// control characters, and a name that ends in a dot or a space (Windows would drop them).
bool NameFitsMedium(std::string_view name, FsFamily family);

// What a folder's file system has room for, in bytes.
struct FreeSpace {
    bool Known = false;              // false when the file system does not say (some FUSE mounts)
    std::uint64_t Available = 0;     // for an unprivileged writer
    std::uint64_t BlockSize = 1;     // the unit a file's size is rounded up to on the medium
    bool ReadOnly = false;           // mounted read-only
};

FreeSpace QueryFreeSpace(int dirFd);

// The medium and free space of a folder named by its path; Opened false when it cannot be opened.
struct FolderFacts {
    bool Opened = false;
    bool FoldsCase = false;  // names that differ in letter case only are one: FAT, exFAT, NTFS, an ext4 casefold folder
    std::uint64_t NameMax = 0;  // the longest name in bytes (statfs f_namelen); 0 when not told
    MediumInfo Medium;
    FreeSpace Space;
};
FolderFacts DescribeFolder(const std::string& dir);

// The room a file of this size takes on a medium with this block size.
inline std::uint64_t RoundUpToBlock(std::uint64_t size, std::uint64_t blockSize)
{
    if (blockSize <= 1)
        return size;
    return (size + blockSize - 1) / blockSize * blockSize;
}

// Where the open folder is on the FAT or exFAT volume that holds it. Source is the device or the
// image file the volume is read from: the mount's source for the kernel's drivers and for a FUSE
// program on a block device (exfat-fuse), the image or device a fusefat process was given; empty for
// other file systems, or when it cannot be told (the caller may still not be allowed to read it).
// Path is the folder's path inside the volume, "/" for its root.
struct VolumeLocation {
    std::string Source;
    std::string Path;
};
VolumeLocation LocateOnVolume(int dirFd);

namespace detail {
// The family a mount's type and source tell, for a FUSE mount ("fuse.fusefat", "fuseblk", ...).
// The boot sector is given when it could be read (empty otherwise). For tests.
FsFamily FuseFamily(std::string_view fsType, std::string_view udevFsType, std::string_view bootSector);
// DescribeMedium with the mount table given as text in place of /proc/self/mountinfo (nullptr: that
// file). For tests.
MediumInfo DescribeMedium(int dirFd, bool named, const std::string* mountTable);
}  // namespace detail

}  // namespace sortena::platform
