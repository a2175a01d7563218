#include "platform/Medium.h"

#include "platform/System.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace sortena::platform {

namespace {

// statfs f_type values (linux/magic.h).
constexpr unsigned long MsdosMagic = 0x4d44;
constexpr unsigned long ExfatMagic = 0x2011BAB0;
constexpr unsigned long NtfsMagic = 0x5346544e;
constexpr unsigned long Ntfs3Magic = 0x7366746e;
constexpr unsigned long FuseMagic = 0x65735546;

// The name of a file system the mount table does not list (in a chroot, the file system of its
// root is mounted outside it), from statfs' magic number. ext2, ext3 and ext4 share theirs; the
// ext4 driver serves all three.
std::string_view TypeNameOfMagic(unsigned long magic)
{
    struct Known {
        unsigned long Magic;
        std::string_view Name;
    };
    static constexpr Known Names[] = {
        {0xEF53, "ext4"},          {0x58465342, "xfs"},      {0x9123683E, "btrfs"},   {0x01021994, "tmpfs"},
        {MsdosMagic, "vfat"},      {ExfatMagic, "exfat"},    {NtfsMagic, "ntfs"},     {Ntfs3Magic, "ntfs3"},
        {FuseMagic, "fuse"},       {0x794C7630, "overlay"},  {0x6969, "nfs"},         {0xFE534D42, "smb3"},
        {0xFF534D42, "cifs"},      {0xF2F52010, "f2fs"},     {0x2FC12FC1, "zfs"},     {0x73717368, "squashfs"},
        {0x9660, "iso9660"},       {0x15013346, "udf"},      {0x858458F6, "ramfs"},   {0x01021997, "9p"},
        {0xCA451A4E, "bcachefs"},  {0x52654973, "reiserfs"}, {0x3153464A, "jfs"},     {0x482B, "hfsplus"},
        {0xF15F, "ecryptfs"},      {0x62656572, "sysfs"},    {0x9FA0, "proc"},        {0x1373, "devtmpfs"},
    };
    for (const Known& k : Names) {
        if (k.Magic == magic)
            return k.Name;
    }
    return {};
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

FsFamily FamilyOfTypeName(std::string_view name)
{
    const std::string n = Lower(name);
    if (n == "vfat" || n == "msdos" || n == "fat" || n == "fat12" || n == "fat16" || n == "fat32" || n == "fusefat")
        return FsFamily::Fat;
    if (n == "exfat" || n == "exfat-fuse")
        return FsFamily::ExFat;
    if (n == "ntfs" || n == "ntfs3" || n == "ntfs-3g" || n == "lowntfs-3g")
        return FsFamily::Ntfs;
    return FsFamily::Other;
}

// mountinfo escapes blanks and backslashes as \ooo.
std::string Unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 2])) && std::isdigit(static_cast<unsigned char>(s[i + 3]))) {
            out += static_cast<char>(std::strtol(std::string(s.substr(i + 1, 3)).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The whole of a small file of the system's (/proc, /sys, /run); empty when it cannot be read.
// Files the kernel makes up as they are read report no size, and are read to their end.
std::string ReadSystemFile(const std::string& path)
{
    std::string text;
    if (ReadRegularFile(path, std::uint64_t(16) << 20, text) != ReadOutcome::Read)
        text.clear();
    return text;
}

// The whole of /proc/self/mountinfo. A run asks for it several times within moments (the plan, the
// output folder, the journal), and the kernel makes the text up anew at every read, which costs
// more than a small copy: it is read again only once the kernel says a mount changed since (the
// file, held open, polls with POLLPRI then). A child made by fork opens its own: the open file
// description, shared with the parent, would take the parent's news.
std::string MountTable()
{
    static std::mutex lock;
    static int fd = -1;
    static pid_t owner = 0;
    static std::string text;
    std::lock_guard held(lock);
    if (fd >= 0 && owner != getpid()) {
        close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        pollfd p{fd, POLLPRI, 0};
        if (poll(&p, 1, 0) == 0)
            return text;
        if (lseek(fd, 0, SEEK_SET) != 0) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        owner = getpid();
        if (fd < 0)
            return {};
    }
    text.clear();
    char chunk[16384];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0) {  // read again the next time
                text.clear();
                close(fd);
                fd = -1;
            }
            return text;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
}

// Calls take(line) for each line of text until it returns true.
template <class Take>
void ForEachLine(std::string_view text, Take&& take)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (take(text.substr(0, end)) || end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

struct MountEntry {
    std::string Type;
    std::string Source;
    std::string Root;   // the folder of the file system that is mounted, "/" for all of it
    std::string Point;  // where it is mounted
};

// The folder's mount in /proc/self/mountinfo
// ("ID PARENT MAJ:MIN ROOT POINT OPTIONS [TAGS...] - TYPE SOURCE SUPEROPTIONS"): by the mount's id
// where statx tells it, else by the device number (which btrfs, for one, reports otherwise in stat).
bool FindMount(int dirFd, dev_t dev, const std::string* mountTable, MountEntry& entry)
{
    std::string wantedId;
    struct statx stx {};
    if (statx(dirFd, "", AT_EMPTY_PATH, STATX_MNT_ID, &stx) == 0 && (stx.stx_mask & STATX_MNT_ID))
        wantedId = std::to_string(stx.stx_mnt_id);
    const std::string wantedDev = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    const std::string mounts = mountTable ? *mountTable : MountTable();
    bool found = false;
    ForEachLine(mounts, [&](std::string_view line) {
        const std::size_t a = line.find(' ');
        const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
        const std::size_t c = b == std::string_view::npos ? b : line.find(' ', b + 1);
        if (c == std::string_view::npos)
            return false;
        const bool match = wantedId.empty() ? line.substr(b + 1, c - b - 1) == wantedDev : line.substr(0, a) == wantedId;
        if (!match)
            return false;
        const std::size_t dash = line.find(" - ", c);
        if (dash == std::string_view::npos)
            return false;
        const std::size_t rootEnd = line.find(' ', c + 1);
        const std::size_t pointEnd = rootEnd == std::string_view::npos ? rootEnd : line.find(' ', rootEnd + 1);
        if (pointEnd != std::string_view::npos) {
            entry.Root = Unescape(line.substr(c + 1, rootEnd - c - 1));
            entry.Point = Unescape(line.substr(rootEnd + 1, pointEnd - rootEnd - 1));
        }
        const std::size_t typeEnd = line.find(' ', dash + 3);
        if (typeEnd == std::string_view::npos)
            return false;
        const std::size_t sourceEnd = line.find(' ', typeEnd + 1);
        entry.Type = std::string(line.substr(dash + 3, typeEnd - dash - 3));
        entry.Source = Unescape(line.substr(typeEnd + 1, sourceEnd == std::string_view::npos
                                                             ? std::string_view::npos
                                                             : sourceEnd - typeEnd - 1));
        found = true;
        return true;
    });
    return found;
}

// What statmount tells of a mount, and where in its reply.
enum class MountText {
    Type,    // the type the mount was made with ("ext4", "vfat", "tmpfs")
    Source,  // what was mounted ("/dev/sdb1", "tmpfs")
};

// A text of the folder's mount as the mount table has it, asked of the kernel for that one mount
// (statmount: the type from Linux 6.8, the source from 6.11), at a small part of the cost of a read
// of the table; empty where the kernel cannot tell it so. Not for FUSE, whose table entry adds the
// program's own name to the type.
std::string MountTextOf(int dirFd, unsigned long magic, MountText which)
{
    constexpr long StatmountCall = 457;             // the same number on every architecture
    constexpr unsigned StatxMountIdUnique = 0x4000;  // STATX_MNT_ID_UNIQUE: the id statmount takes
    constexpr std::uint64_t Basics = 0x1;            // STATMOUNT_SB_BASIC: the magic among them
    constexpr std::size_t FixedPart = 512;           // struct statmount up to its strings
    // STATMOUNT_FS_TYPE and STATMOUNT_SB_SOURCE, and where each string's offset is in the reply.
    const std::uint64_t asked = which == MountText::Type ? 0x20 : 0x200;
    const std::size_t offsetAt = which == MountText::Type ? 36 : 124;
    struct statx stx {};
    if (statx(dirFd, "", AT_EMPTY_PATH, StatxMountIdUnique, &stx) != 0 || !(stx.stx_mask & StatxMountIdUnique))
        return {};
    struct Request {
        std::uint32_t Size;
        std::uint32_t Spare;
        std::uint64_t MountId;
        std::uint64_t Asked;
    } request{sizeof(Request), 0, stx.stx_mnt_id, Basics | asked};
    alignas(8) char reply[FixedPart + PATH_MAX];
    if (syscall(StatmountCall, &request, reply, sizeof reply, 0) != 0)
        return {};
    // The fixed part: size (u32) at 0, mask (u64) at 8, sb_magic (u64) at 24. A magic that is not
    // statfs' says the reply is not the one read here.
    std::uint32_t size = 0;
    std::uint64_t mask = 0;
    std::uint64_t replyMagic = 0;
    std::uint32_t at = 0;
    std::memcpy(&size, reply, sizeof size);
    std::memcpy(&mask, reply + 8, sizeof mask);
    std::memcpy(&replyMagic, reply + 24, sizeof replyMagic);
    std::memcpy(&at, reply + offsetAt, sizeof at);
    if ((mask & (Basics | asked)) != (Basics | asked) || replyMagic != magic || size > sizeof reply ||
        FixedPart + at >= size)
        return {};
    const char* text = reply + FixedPart + at;
    return std::string(text, strnlen(text, size - FixedPart - at));
}

// What udev found on the block device (ID_FS_TYPE, ID_FS_UUID), asked through libudev, udev's stable interface;
// it is readable by every user where the device itself is not. libudev is opened only here, for a
// FUSE mount of a device whose first sector could not be read, so that no other run loads it.
std::string UdevProperty(dev_t device, const char* key)
{
    struct Udev;
    struct UdevDevice;
    struct Api {
        void* Handle = nullptr;
        Udev* (*New)() = nullptr;
        Udev* (*Unref)(Udev*) = nullptr;
        UdevDevice* (*FromDevnum)(Udev*, char, dev_t) = nullptr;
        UdevDevice* (*DeviceUnref)(UdevDevice*) = nullptr;
        const char* (*Property)(UdevDevice*, const char*) = nullptr;
    };
    static const Api api = [] {
        Api a;
        a.Handle = dlopen("libudev.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!a.Handle)
            return a;
        a.New = reinterpret_cast<decltype(a.New)>(dlsym(a.Handle, "udev_new"));
        a.Unref = reinterpret_cast<decltype(a.Unref)>(dlsym(a.Handle, "udev_unref"));
        a.FromDevnum = reinterpret_cast<decltype(a.FromDevnum)>(dlsym(a.Handle, "udev_device_new_from_devnum"));
        a.DeviceUnref = reinterpret_cast<decltype(a.DeviceUnref)>(dlsym(a.Handle, "udev_device_unref"));
        a.Property = reinterpret_cast<decltype(a.Property)>(dlsym(a.Handle, "udev_device_get_property_value"));
        return a;
    }();
    if (!api.New || !api.Unref || !api.FromDevnum || !api.DeviceUnref || !api.Property)
        return {};
    Udev* udev = api.New();
    if (!udev)
        return {};
    std::string type;
    if (UdevDevice* d = api.FromDevnum(udev, 'b', device)) {
        if (const char* value = api.Property(d, key))
            type = value;
        api.DeviceUnref(d);
    }
    api.Unref(udev);
    return type;
}

// The first sector of the mount's source, when it is a device or an image file that may be read.
std::string BootSector(const std::string& source, dev_t* device)
{
    struct stat st;
    if (source.empty() || source[0] != '/' || stat(source.c_str(), &st) != 0)
        return {};
    if (S_ISBLK(st.st_mode))
        *device = st.st_rdev;
    else if (!S_ISREG(st.st_mode))
        return {};
    const int fd = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string sector(512, '\0');
    const ssize_t n = pread(fd, sector.data(), sector.size(), 0);
    close(fd);
    return n == static_cast<ssize_t>(sector.size()) ? sector : std::string();
}

bool ReadsOne(const std::string& path)
{
    return ReadSystemFile(path).starts_with('1');
}

// Whether the sysfs folder of a block device is a partition: its uevent says DEVTYPE=partition.
bool IsPartition(const std::string& folder)
{
    bool partition = false;
    ForEachLine(ReadSystemFile(folder + "/uevent"), [&](std::string_view line) {
        partition = line == "DEVTYPE=partition";
        return partition;
    });
    return partition;
}

// A block device that says it is removable, or hangs off a USB or memory-card bus. Its folder in
// /sys is where /sys/dev/block/MAJOR:MINOR links to, relative to /sys/dev/block; a partition's
// disk, which says whether it is removable, is the folder above it.
bool LookUpRemovable(dev_t dev);

// Asked by the plan, the output folder and the journal of one run within moments: told once. Kept a
// second only, since a device put in later may get the number again.
bool RemovableDevice(dev_t dev)
{
    static std::mutex lock;
    static dev_t lastDev = 0;
    static bool lastAnswer = false;
    static std::chrono::steady_clock::time_point lastAt;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard held(lock);
    if (dev != lastDev || now - lastAt > std::chrono::seconds(1)) {
        lastAnswer = LookUpRemovable(dev);
        lastDev = dev;
        lastAt = now;
    }
    return lastAnswer;
}

bool LookUpRemovable(dev_t dev)
{
    char link[64];
    std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(dev), minor(dev));
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    std::string path = target[0] == '/' ? std::string() : std::string("/sys/dev/block");
    for (std::string_view rest(target, static_cast<std::size_t>(length)); !rest.empty();) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (part == "..")
            path.erase(std::min(path.size(), path.rfind('/')));
        else if (!part.empty() && part != ".")
            path.append("/").append(part);
    }
    if (path.find("/usb") != std::string::npos || path.find("/mmc") != std::string::npos)
        return true;
    if (IsPartition(path))
        path.erase(path.rfind('/'));
    return ReadsOne(path + "/removable");
}

// The volume serial or UUID a boot sector or an ext2/3/4 super block holds, written as blkid
// writes it; empty when the first bytes of the volume are none of these.
std::string VolumeSerial(std::string_view head)
{
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(head[at]); };
    auto le32 = [&](std::size_t at) {
        return std::uint32_t(byte(at)) | std::uint32_t(byte(at + 1)) << 8 | std::uint32_t(byte(at + 2)) << 16 |
               std::uint32_t(byte(at + 3)) << 24;
    };
    char text[48];
    if (head.size() >= 512) {
        const bool signature = byte(510) == 0x55 && byte(511) == 0xAA;
        std::uint32_t serial = 0;
        bool found = true;
        if (head.substr(3, 8) == "EXFAT   ")
            serial = le32(100);
        else if (head.substr(3, 8) == "NTFS    ") {
            std::snprintf(text, sizeof text, "%08X%08X", le32(76), le32(72));
            return text;
        } else if (signature && head.substr(82, 5) == "FAT32")
            serial = le32(67);
        else if (signature && head.substr(54, 3) == "FAT")
            serial = le32(39);
        else
            found = false;
        if (found) {
            std::snprintf(text, sizeof text, "%04X-%04X", serial >> 16, serial & 0xFFFF);
            return text;
        }
    }
    // ext2/3/4: the super block at 1024, its magic 0xEF53 at 0x38, the UUID at 0x68.
    if (head.size() >= 1024 + 0x78 && byte(1024 + 0x38) == 0x53 && byte(1024 + 0x39) == 0xEF) {
        std::string uuid;
        for (std::size_t i = 0; i < 16; ++i) {
            std::snprintf(text, sizeof text, "%02x", byte(1024 + 0x68 + i));
            uuid += text;
            if (i == 3 || i == 5 || i == 7 || i == 9)
                uuid += '-';
        }
        return uuid;
    }
    return {};
}

// The first 2 KiB of a device or an image, where this user may read it.
std::string VolumeHead(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string head(2048, '\0');
    const ssize_t n = pread(fd, head.data(), head.size(), 0);
    close(fd);
    head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return head;
}

}  // namespace

namespace detail {

FsFamily FuseFamily(std::string_view fsType, std::string_view udevFsType, std::string_view bootSector)
{
    // "fuse.fusefat", "fuseblk.ntfs-3g": the program that serves the mount names it.
    if (const std::size_t dot = fsType.find('.'); dot != std::string_view::npos) {
        if (FsFamily f = FamilyOfTypeName(fsType.substr(dot + 1)); f != FsFamily::Other)
            return f;
    }
    if (FsFamily f = FamilyOfTypeName(udevFsType); f != FsFamily::Other)
        return f;
    if (bootSector.size() >= 512) {
        if (bootSector.substr(3, 8) == "EXFAT   ")
            return FsFamily::ExFat;
        if (bootSector.substr(3, 8) == "NTFS    ")
            return FsFamily::Ntfs;
        const bool signature = static_cast<unsigned char>(bootSector[510]) == 0x55 &&
                               static_cast<unsigned char>(bootSector[511]) == 0xAA;
        if (signature && (bootSector.substr(82, 5) == "FAT32" || bootSector.substr(54, 3) == "FAT"))
            return FsFamily::Fat;
    }
    return FsFamily::Other;
}

}  // namespace detail

MediumInfo DescribeMedium(int dirFd, bool named)
{
    return detail::DescribeMedium(dirFd, named, nullptr);
}

MediumInfo detail::DescribeMedium(int dirFd, bool named, const std::string* mountTable)
{
    MediumInfo info;
    struct statfs fs;
    struct stat st;
    if (fstatfs(dirFd, &fs) != 0 || fstat(dirFd, &st) != 0)
        return info;
    const auto type = static_cast<unsigned long>(fs.f_type);
    // The mount table is read only where it tells more than statfs, or for the name: it is one
    // line per mount, and a desktop may have hundreds.
    MountEntry mount;
    if (named && type != FuseMagic && !mountTable)
        mount.Type = MountTextOf(dirFd, type, MountText::Type);
    const bool found = mount.Type.empty() && (named || type == FuseMagic) && FindMount(dirFd, st.st_dev, mountTable, mount);
    if (named)
        info.TypeName = found || !mount.Type.empty() ? mount.Type : std::string(TypeNameOfMagic(type));
    if (type == MsdosMagic)
        info.Family = FsFamily::Fat;
    else if (type == ExfatMagic)
        info.Family = FsFamily::ExFat;
    else if (type == NtfsMagic || type == Ntfs3Magic)
        info.Family = FsFamily::Ntfs;
    else if (type == FuseMagic) {
        info.Fuse = true;
        if (info.TypeName.empty())
            info.TypeName = "fuse";
        if (found) {
            dev_t device = 0;
            const std::string boot = BootSector(mount.Source, &device);
            info.Family = detail::FuseFamily(mount.Type, device ? UdevProperty(device, "ID_FS_TYPE") : std::string(), boot);
        }
    }
    info.Removable = info.Fuse || info.Family == FsFamily::Fat || info.Family == FsFamily::ExFat ||
                     RemovableDevice(st.st_dev);
    if (info.Family == FsFamily::Fat)
        info.MaxFileSize = 0xFFFFFFFFull;  // sizes are 32-bit fields
    return info;
}

std::string_view FamilyName(FsFamily family)
{
    switch (family) {
    case FsFamily::Fat: return "FAT";
    case FsFamily::ExFat: return "exFAT";
    case FsFamily::Ntfs: return "NTFS";
    case FsFamily::Other: break;
    }
    return {};
}

std::string DisplayName(const MediumInfo& medium)
{
    const std::string_view family = FamilyName(medium.Family);
    if (family.empty())
        return medium.TypeName;
    return std::string(family) + (medium.Fuse ? " (FUSE)" : "");
}

bool NameFitsMedium(std::string_view name, FsFamily family)
{
    if (family != FsFamily::Fat && family != FsFamily::ExFat)
        return true;
    if (name.empty() || name.back() == '.' || name.back() == ' ')
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || std::strchr("\"*:<>?\\|", c) != nullptr;
    });
}

FreeSpace QueryFreeSpace(int dirFd)
{
    FreeSpace space;
    struct statvfs vfs;
    if (fstatvfs(dirFd, &vfs) != 0)
        return space;
    space.ReadOnly = (vfs.f_flag & ST_RDONLY) != 0;
    const std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    // A file system that reports no blocks at all (fusefat, some network mounts) says nothing.
    space.Known = vfs.f_blocks > 0 && unit > 0;
    space.Available = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
    space.BlockSize = unit ? unit : 1;
    return space;
}

FolderFacts DescribeFolder(const std::string& dir)
{
    FolderFacts facts;
    if (dir.empty() || dir.find('\0') != std::string::npos)
        return facts;
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return facts;
    facts.Opened = true;
    facts.Medium = DescribeMedium(fd, true);
    facts.Space = QueryFreeSpace(fd);
    struct statfs fs;
    if (fstatfs(fd, &fs) == 0 && fs.f_namelen > 0)
        facts.NameMax = static_cast<std::uint64_t>(fs.f_namelen);
    int flags = 0;
    facts.FoldsCase = facts.Medium.Family != FsFamily::Other ||
                      (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0);
    close(fd);
    return facts;
}

namespace {

// The image or device a fusefat process serves the mount point from: its mount table entry names
// only "fusefat", so the process is looked for by its command line ("fusefat [-o OPTS] IMAGE POINT").
std::string FusefatSource(const std::string& point)
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return {};
    std::string source;
    while (const dirent* entry = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        const std::string dir = std::string("/proc/") + entry->d_name;
        const std::string cmdline = ReadSystemFile(dir + "/cmdline");
        std::vector<std::string> args;
        for (std::size_t at = 0; at < cmdline.size();) {
            const std::size_t end = std::min(cmdline.find('\0', at), cmdline.size());
            args.push_back(cmdline.substr(at, end - at));
            at = end + 1;
        }
        if (args.size() < 3 || args[0].substr(args[0].rfind('/') + 1) != "fusefat")
            continue;
        // The last two words that are not options, or an option's value, are the image and the point.
        std::vector<std::string> words;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "-o")
                ++i;
            else if (!args[i].starts_with('-'))
                words.push_back(args[i]);
        }
        if (words.size() < 2)
            continue;
        const std::string cwd = dir + "/cwd/";
        const auto resolve = [&](const std::string& path) {
            char resolved[PATH_MAX];
            const std::string full = path.starts_with('/') ? path : cwd + path;
            return realpath(full.c_str(), resolved) ? std::string(resolved) : std::string();
        };
        if (resolve(words[words.size() - 1]) == point) {
            source = resolve(words[words.size() - 2]);
            break;
        }
    }
    closedir(proc);
    return source;
}

}  // namespace

VolumeLocation LocateOnVolume(int dirFd)
{
    struct stat st;
    MountEntry mount;
    if (fstat(dirFd, &st) != 0 || !FindMount(dirFd, st.st_dev, nullptr, mount))
        return {};
    char point[PATH_MAX];
    char folder[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(dirFd)).c_str(), folder, sizeof folder - 1);
    if (!realpath(mount.Point.c_str(), point) || n <= 0)
        return {};
    folder[n] = '\0';
    const std::string mountPoint = point;
    const std::string folderPath = folder;
    const bool inside = folderPath == mountPoint ||
                        (folderPath.starts_with(mountPoint) &&
                         (mountPoint == "/" || folderPath[mountPoint.size()] == '/'));
    if (!inside)
        return {};
    std::string source = mount.Source;
    if (mount.Type == "fuse.fusefat")
        source = FusefatSource(mountPoint);
    struct stat device;
    if (source.empty() || source[0] != '/' || stat(source.c_str(), &device) != 0 ||
        !(S_ISBLK(device.st_mode) || S_ISREG(device.st_mode)))
        return {};
    // Only a volume of a FAT or an exFAT is read below its file system; a FUSE block mount
    // (fuseblk) may be NTFS as well, which its boot sector tells.
    FsFamily family = FamilyOfTypeName(mount.Type);
    if (mount.Type.starts_with("fuse")) {
        dev_t blockDevice = 0;
        const std::string boot = BootSector(source, &blockDevice);
        family = detail::FuseFamily(mount.Type, blockDevice ? UdevProperty(blockDevice, "ID_FS_TYPE") : std::string(), boot);
    }
    if (family != FsFamily::Fat && family != FsFamily::ExFat)
        return {};
    VolumeLocation location;
    location.Source = source;
    std::string below = folderPath.substr(mountPoint == "/" ? 0 : mountPoint.size());
    location.Path = mount.Root == "/" ? below : mount.Root + below;
    if (location.Path.empty())
        location.Path = "/";
    return location;
}

std::string MediumIdentity(int dirFd)
{
    struct stat st;
    struct statfs fs;
    if (fstat(dirFd, &st) != 0 || fstatfs(dirFd, &fs) != 0)
        return {};
    // A kernel mount's device is the folder's own; a FUSE mount's is the source in the mount table.
    std::string volume;
    dev_t device = 0;
    if (major(st.st_dev) != 0) {
        device = st.st_dev;
        volume = "/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    }
    std::string serial = volume.empty() ? std::string() : VolumeSerial(VolumeHead(volume));
    MountEntry mount;
    if (serial.empty() && static_cast<unsigned long>(fs.f_type) != FuseMagic)
        mount.Source = MountTextOf(dirFd, static_cast<unsigned long>(fs.f_type), MountText::Source);
    const bool known = !mount.Source.empty() || (serial.empty() && FindMount(dirFd, st.st_dev, nullptr, mount));
    if (serial.empty() && known && mount.Source.starts_with('/')) {
        struct stat source;
        if (stat(mount.Source.c_str(), &source) == 0 && (S_ISBLK(source.st_mode) || S_ISREG(source.st_mode))) {
            serial = VolumeSerial(VolumeHead(mount.Source));
            if (S_ISBLK(source.st_mode))
                device = source.st_rdev;
        }
    }
    int fsid[2];
    static_assert(sizeof fsid == sizeof fs.f_fsid);
    std::memcpy(fsid, &fs.f_fsid, sizeof fsid);
    const bool fsidLasts = fsid[0] != 0 || fsid[1] != 0;
    // The disk's own file systems (ext4, xfs, btrfs) make f_fsid of their UUID: udev is asked only
    // where it says nothing lasting (FAT and exFAT make it of the device number, FUSE leaves it 0).
    const auto type = static_cast<unsigned long>(fs.f_type);
    const bool fsidOfDevice = type == MsdosMagic || type == ExfatMagic || type == FuseMagic;
    if (serial.empty() && device != 0 && (fsidOfDevice || !fsidLasts))
        serial = UdevProperty(device, "ID_FS_UUID");
    if (!serial.empty())
        return "uuid:" + serial;
    char text[64];
    if (fsidLasts)
        std::snprintf(text, sizeof text, "fsid:%08x%08x", static_cast<unsigned>(fsid[0]), static_cast<unsigned>(fsid[1]));
    else
        std::snprintf(text, sizeof text, "dev:%llu", static_cast<unsigned long long>(st.st_dev));
    return text;
}

bool SameMedium(std::string_view a, std::string_view b)
{
    return a == b || a.starts_with("dev:") || b.starts_with("dev:");
}

}  // namespace sortena::platform
