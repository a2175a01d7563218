#include "platform/FatDirectory.h"

#include "platform/Utf8Encode.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace sortena::platform {

namespace {

// A FAT folder holds at most 65,536 entries of 32 bytes; exFAT's may be 256 MiB. No folder a run
// checks comes near either; anything larger is a damaged chain.
constexpr std::uint64_t MaxDirectoryBytes = 256ull << 20;
// The FAT is read in blocks of this size and kept: a file's chain is read an entry at a time.
constexpr std::uint64_t FatBlockBytes = 64 << 10;
// A direct read's unit of memory and offset: a multiple of every logical block size met in practice.
constexpr std::size_t DirectAlign = 4096;
// The most a direct read of a file's bytes asks for at once.
constexpr std::size_t DirectChunk = 8 << 20;

std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint64_t Le64(const unsigned char* p) { return Le32(p) | (std::uint64_t(Le32(p + 4)) << 32); }

// UTF-16LE code units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& units)
{
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, static_cast<char32_t>(c));
    }
    return out;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

std::vector<std::string> PathSteps(std::string_view path)
{
    std::vector<std::string> steps;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at && path.substr(at, slash - at) != ".")
            steps.emplace_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return steps;
}

struct Entry {
    std::string Name;
    bool Folder = false;
    std::uint32_t FirstCluster = 0;
    std::uint64_t Size = 0;       // a file's size; exFAT: a folder's data length too
    std::uint64_t ValidSize = 0;  // exFAT: how much of Size was written; FAT: Size
    bool Contiguous = false;      // exFAT: NoFatChain, the clusters follow one another
};

// Memory for direct reads, aligned as O_DIRECT wants it.
struct AlignedBuffer {
    // The size rounded up to whole units, as aligned_alloc wants it.
    explicit AlignedBuffer(std::size_t size)
        : Data(static_cast<unsigned char*>(std::aligned_alloc(DirectAlign, (size + DirectAlign - 1) & ~(DirectAlign - 1)))),
          Size(Data ? size : 0)
    {
    }
    ~AlignedBuffer() { std::free(Data); }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    unsigned char* Data;
    std::size_t Size;
};

// The volume, whichever kind, as clusters and a FAT.
class Volume {
public:
    // direct: fd was opened with O_DIRECT, so every read goes in aligned blocks.
    explicit Volume(int fd, bool direct = false) : fd_(fd), direct_(direct) {}

    int Error() const { return error_; }
    bool IsExFat() const { return exfat_; }
    std::uint32_t ClusterBytes() const { return clusterBytes_; }

    // False when the boot sector is neither FAT nor exFAT; Error() is set when it could not be read.
    bool Open()
    {
        unsigned char boot[512];
        if (!ReadAt(boot, sizeof boot, 0))
            return false;
        if (std::memcmp(boot + 3, "EXFAT   ", 8) == 0)
            return OpenExFat(boot);
        return OpenFat(boot);
    }

    // The root folder's entries.
    std::optional<std::vector<Entry>> Root()
    {
        if (!exfat_ && fatBits_ != 32) {
            std::vector<unsigned char> bytes(std::size_t(rootEntries_) * 32);
            if (!ReadAt(bytes.data(), bytes.size(), rootOffset_))
                return std::nullopt;
            return ParseFat(bytes);
        }
        Entry root;
        root.FirstCluster = rootCluster_;
        return Entries(root);
    }

    // A folder's entries, from its entry in its parent.
    std::optional<std::vector<Entry>> Entries(const Entry& folder)
    {
        std::vector<unsigned char> bytes;
        if (!ReadClusters(folder, bytes))
            return std::nullopt;
        return exfat_ ? ParseExFat(bytes) : ParseFat(bytes);
    }

    // Where a file's bytes are: its clusters as byte ranges of the device, in order, coalesced where
    // they follow one another. Nothing when its chain does not hold exactly the clusters its size needs.
    std::optional<std::vector<FatExtent>> Extents(const Entry& file)
    {
        std::vector<FatExtent> extents;
        if (file.Size == 0)
            return extents;
        const std::uint64_t needed = (file.Size + clusterBytes_ - 1) / clusterBytes_;
        if (needed > clusterCount_)
            return std::nullopt;
        std::uint32_t cluster = file.FirstCluster;
        for (std::uint64_t k = 0; k < needed; ++k) {
            if (!ValidCluster(cluster))
                return std::nullopt;
            const std::uint64_t offset = heapOffset_ + std::uint64_t(cluster - 2) * clusterBytes_;
            if (!extents.empty() && extents.back().Offset + extents.back().Length == offset)
                extents.back().Length += clusterBytes_;
            else
                extents.push_back(FatExtent{offset, clusterBytes_});
            if (file.Contiguous) {
                ++cluster;
                continue;
            }
            const std::optional<std::uint32_t> next = Next(cluster);
            if (!next)
                return std::nullopt;
            // The chain must end with the last cluster the size needs, and not before.
            if ((*next == 0) != (k + 1 == needed))
                return std::nullopt;
            cluster = *next;
        }
        return extents;
    }

    // Reads size bytes at offset into an aligned buffer of at least size + 2 * DirectAlign bytes;
    // returns where they start in it, or nullptr (Error() says why).
    const unsigned char* ReadDirect(AlignedBuffer& buffer, std::size_t size, std::uint64_t offset)
    {
        const std::uint64_t start = offset & ~std::uint64_t(DirectAlign - 1);
        const std::size_t head = static_cast<std::size_t>(offset - start);
        const std::size_t span = (head + size + DirectAlign - 1) & ~(DirectAlign - 1);
        if (span > buffer.Size) {
            error_ = ENOMEM;
            return nullptr;
        }
        for (std::size_t done = 0; done < head + size;) {
            // Aligned at every step: a short read ends on a block boundary, or at the device's end.
            const ssize_t n = pread(fd_, buffer.Data + done, span - done, static_cast<off_t>(start + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || (done + static_cast<std::size_t>(n) < head + size && (n % DirectAlign) != 0)) {
                error_ = n < 0 ? errno : EIO;
                return nullptr;
            }
            done += static_cast<std::size_t>(n);
        }
        return buffer.Data + head;
    }

private:
    bool ReadAt(void* into, std::size_t size, std::uint64_t offset)
    {
        if (direct_) {
            AlignedBuffer buffer(size + 2 * DirectAlign);
            const unsigned char* at = buffer.Data ? ReadDirect(buffer, size, offset) : nullptr;
            if (!at) {
                if (!buffer.Data)
                    error_ = ENOMEM;
                return false;
            }
            std::memcpy(into, at, size);
            return true;
        }
        auto* p = static_cast<unsigned char*>(into);
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = pread(fd_, p + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : EIO;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool OpenFat(const unsigned char* b)
    {
        const std::uint32_t bytesPerSector = Le16(b + 11);
        const std::uint32_t sectorsPerCluster = b[13];
        const std::uint32_t reserved = Le16(b + 14);
        const std::uint32_t fats = b[16];
        rootEntries_ = Le16(b + 17);
        const std::uint32_t total = Le16(b + 19) ? Le16(b + 19) : Le32(b + 32);
        const std::uint32_t fatSectors = Le16(b + 22) ? Le16(b + 22) : Le32(b + 36);
        const auto power = [](std::uint32_t v) { return v && (v & (v - 1)) == 0; };
        if (b[510] != 0x55 || b[511] != 0xAA || !power(bytesPerSector) || bytesPerSector < 512 ||
            bytesPerSector > 4096 || !power(sectorsPerCluster) || reserved == 0 || fats == 0 || fatSectors == 0)
            return false;
        const std::uint32_t rootSectors = (rootEntries_ * 32 + bytesPerSector - 1) / bytesPerSector;
        const std::uint64_t dataSector = reserved + std::uint64_t(fats) * fatSectors + rootSectors;
        if (total <= dataSector)
            return false;
        clusterCount_ = static_cast<std::uint32_t>((total - dataSector) / sectorsPerCluster);
        fatBits_ = clusterCount_ < 4085 ? 12 : clusterCount_ < 65525 ? 16 : 32;
        if ((fatBits_ == 32) != (rootEntries_ == 0))
            return false;
        clusterBytes_ = bytesPerSector * sectorsPerCluster;
        fatOffset_ = std::uint64_t(reserved) * bytesPerSector;
        rootOffset_ = (reserved + std::uint64_t(fats) * fatSectors) * bytesPerSector;
        heapOffset_ = dataSector * bytesPerSector;
        rootCluster_ = fatBits_ == 32 ? Le32(b + 44) : 0;
        return true;
    }

    bool OpenExFat(const unsigned char* b)
    {
        const unsigned sectorShift = b[108];
        const unsigned clusterShift = b[109];
        if (sectorShift < 9 || sectorShift > 12 || clusterShift > 25 - sectorShift)
            return false;
        exfat_ = true;
        fatBits_ = 32;
        const std::uint64_t sector = std::uint64_t(1) << sectorShift;
        fatOffset_ = Le32(b + 80) * sector;
        heapOffset_ = Le32(b + 88) * sector;
        clusterCount_ = Le32(b + 92);
        rootCluster_ = Le32(b + 96);
        clusterBytes_ = static_cast<std::uint32_t>(sector << clusterShift);
        return clusterCount_ > 0;
    }

    bool ValidCluster(std::uint32_t cluster) const { return cluster >= 2 && cluster < clusterCount_ + 2; }

    // Bytes of the FAT, from the blocks read so far or read now.
    bool ReadFat(unsigned char* into, std::size_t size, std::uint64_t at)
    {
        for (std::size_t done = 0; done < size;) {
            const std::uint64_t index = (at + done) / FatBlockBytes;
            auto block = fatBlocks_.find(index);
            if (block == fatBlocks_.end()) {
                std::vector<unsigned char> bytes(FatBlockBytes);
                if (!ReadAt(bytes.data(), bytes.size(), fatOffset_ + index * FatBlockBytes))
                    return ReadAt(into + done, size - done, fatOffset_ + at + done);  // a volume that ends sooner
                block = fatBlocks_.emplace(index, std::move(bytes)).first;
            }
            const std::size_t from = static_cast<std::size_t>(at + done - index * FatBlockBytes);
            const std::size_t n = std::min(size - done, static_cast<std::size_t>(FatBlockBytes) - from);
            std::memcpy(into + done, block->second.data() + from, n);
            done += n;
        }
        return true;
    }

    // The cluster after this one in its chain; 0 at the chain's end or for a bad entry.
    std::optional<std::uint32_t> Next(std::uint32_t cluster)
    {
        unsigned char e[4] = {};
        if (fatBits_ == 12) {
            const std::uint64_t at = cluster + cluster / 2;
            if (!ReadFat(e, 2, at))
                return std::nullopt;
            const std::uint32_t v = Le16(e);
            const std::uint32_t next = (cluster & 1) ? v >> 4 : v & 0xFFF;
            return next >= 0xFF8 ? 0 : next;
        }
        if (fatBits_ == 16) {
            if (!ReadFat(e, 2, std::uint64_t(cluster) * 2))
                return std::nullopt;
            const std::uint32_t next = Le16(e);
            return next >= 0xFFF8 ? 0 : next;
        }
        if (!ReadFat(e, 4, std::uint64_t(cluster) * 4))
            return std::nullopt;
        const std::uint32_t next = exfat_ ? Le32(e) : Le32(e) & 0x0FFFFFFF;
        return next >= (exfat_ ? 0xFFFFFFF8u : 0x0FFFFFF8u) ? 0 : next;
    }

    bool ReadClusters(const Entry& folder, std::vector<unsigned char>& bytes)
    {
        std::uint32_t cluster = folder.FirstCluster;
        if (!ValidCluster(cluster))
            return false;
        if (folder.Contiguous && folder.Size > MaxDirectoryBytes)
            return false;
        for (std::uint64_t steps = 0; cluster != 0; ++steps) {
            // A chain out of the volume, round in a loop or longer than any folder is damaged.
            if (!ValidCluster(cluster) || steps > clusterCount_ || bytes.size() >= MaxDirectoryBytes)
                return false;
            const std::size_t at = bytes.size();
            bytes.resize(at + clusterBytes_);
            if (!ReadAt(bytes.data() + at, clusterBytes_, heapOffset_ + std::uint64_t(cluster - 2) * clusterBytes_))
                return false;
            if (folder.Contiguous) {
                if (bytes.size() >= folder.Size)
                    break;
                ++cluster;
                continue;
            }
            const std::optional<std::uint32_t> next = Next(cluster);
            if (!next)
                return false;
            cluster = *next;
        }
        return true;
    }

    static std::uint8_t ShortNameChecksum(const unsigned char* name)
    {
        std::uint8_t sum = 0;
        for (int i = 0; i < 11; ++i)
            sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + name[i]);
        return sum;
    }

    // "README  TXT" as Windows shows it: trimmed, a dot before a non-empty extension, the base or
    // the extension in lower case where the entry's case flags say so.
    static std::string ShortName(const unsigned char* e)
    {
        const auto part = [](const unsigned char* p, int n, bool lower) {
            std::string s(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
            while (!s.empty() && s.back() == ' ')
                s.pop_back();
            for (char& c : s) {
                if (lower && c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            }
            return s;
        };
        std::string name = part(e, 8, e[12] & 0x08);
        if (!name.empty() && name[0] == '\x05')
            name[0] = '\xE5';  // a name that starts with 0xE5 is stored as 0x05
        const std::string extension = part(e + 8, 3, e[12] & 0x10);
        if (!extension.empty())
            name += "." + extension;
        return name;
    }

    std::vector<Entry> ParseFat(const std::vector<unsigned char>& bytes) const
    {
        std::vector<Entry> entries;
        std::u16string longName;
        int longNext = 0;      // the sequence number the next long-name part must carry
        std::uint8_t longSum = 0;
        for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32) {
            const unsigned char* e = bytes.data() + at;
            if (e[0] == 0x00)
                break;  // no entry follows
            if (e[0] == 0xE5) {
                longName.clear();
                longNext = 0;
                continue;
            }
            if ((e[11] & 0x3F) == 0x0F) {
                // A long-name part; the parts come last first, each 13 UTF-16 units.
                const int sequence = e[0] & 0x1F;
                if (e[0] & 0x40) {
                    longName.assign(std::size_t(sequence) * 13, u'\0');
                    longSum = e[13];
                } else if (sequence != longNext || e[13] != longSum) {
                    longName.clear();  // a part of a name that was overwritten: no name
                    longNext = 0;
                    continue;
                }
                if (sequence == 0) {
                    longName.clear();
                    longNext = 0;
                    continue;
                }
                static constexpr int Offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
                for (int i = 0; i < 13; ++i)
                    longName[std::size_t(sequence - 1) * 13 + std::size_t(i)] = Le16(e + Offsets[i]);
                longNext = sequence - 1;
                continue;
            }
            const bool hasLong = longNext == 0 && !longName.empty() && longSum == ShortNameChecksum(e);
            std::u16string units = hasLong ? longName : std::u16string();
            longName.clear();
            longNext = 0;
            if (e[11] & 0x08)
                continue;  // the volume label
            Entry entry;
            if (hasLong) {
                const std::size_t end = units.find(u'\0');
                if (end != std::u16string::npos)
                    units.resize(end);
                entry.Name = Utf16ToUtf8(units);
            } else {
                entry.Name = ShortName(e);
            }
            if (entry.Name == "." || entry.Name == "..")
                continue;
            entry.Folder = (e[11] & 0x10) != 0;
            entry.FirstCluster = (std::uint32_t(Le16(e + 20)) << 16) | Le16(e + 26);
            if (fatBits_ != 32)
                entry.FirstCluster &= 0xFFFF;
            entry.Size = entry.ValidSize = Le32(e + 28);
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    static std::vector<Entry> ParseExFat(const std::vector<unsigned char>& bytes)
    {
        std::vector<Entry> entries;
        for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32) {
            const unsigned char* e = bytes.data() + at;
            if (e[0] == 0x00)
                break;  // the end of the folder
            if (e[0] != 0x85)
                continue;  // a deleted set, the bitmap, the up-case table, the label, a GUID ...
            const std::size_t secondaries = e[1];
            if (secondaries < 2 || at + 32 * (secondaries + 1) > bytes.size())
                continue;
            const unsigned char* stream = e + 32;
            if (stream[0] != 0xC0)
                continue;
            Entry entry;
            entry.Folder = (Le16(e + 4) & 0x10) != 0;
            entry.Contiguous = (stream[1] & 0x02) != 0;
            entry.FirstCluster = Le32(stream + 20);
            entry.Size = Le64(stream + 24);
            entry.ValidSize = Le64(stream + 8);
            const std::size_t length = stream[3];
            std::u16string units;
            for (std::size_t i = 2; i <= secondaries && units.size() < length; ++i) {
                const unsigned char* part = e + 32 * i;
                if (part[0] != 0xC1)
                    break;
                for (int c = 0; c < 15 && units.size() < length; ++c)
                    units.push_back(Le16(part + 2 + 2 * c));
            }
            entry.Name = Utf16ToUtf8(units);
            entries.push_back(std::move(entry));
            at += 32 * secondaries;
        }
        return entries;
    }

    int fd_;
    bool direct_;
    int error_ = 0;
    std::unordered_map<std::uint64_t, std::vector<unsigned char>> fatBlocks_;
    bool exfat_ = false;
    int fatBits_ = 0;
    std::uint32_t clusterCount_ = 0;
    std::uint32_t clusterBytes_ = 0;
    std::uint32_t rootCluster_ = 0;
    std::uint32_t rootEntries_ = 0;
    std::uint64_t fatOffset_ = 0;
    std::uint64_t rootOffset_ = 0;
    std::uint64_t heapOffset_ = 0;
};

FatDirectory Failed(int error)
{
    FatDirectory read;
    read.Outcome = FatReadOutcome::Failed;
    read.Error = error;
    return read;
}

// The entries of the folder at path on the volume; NotFound when a step of the path is not a folder
// there, Failed (with the volume's Error) when the volume could not be read or makes no sense.
FatReadOutcome FolderEntries(Volume& volume, std::string_view path, std::vector<Entry>& entries)
{
    std::optional<std::vector<Entry>> read = volume.Root();
    for (const std::string& step : PathSteps(path)) {
        if (!read)
            break;
        const Entry* folder = nullptr;
        for (const Entry& entry : *read) {
            if (SameName(entry.Name, step)) {
                folder = &entry;
                break;
            }
        }
        if (!folder || !folder->Folder)
            return FatReadOutcome::NotFound;
        const Entry found = *folder;
        read = volume.Entries(found);
    }
    if (!read)
        return FatReadOutcome::Failed;
    entries = std::move(*read);
    return FatReadOutcome::Read;
}

// Opens a device or an image for reading; never blocks on a FIFO or a device that is not one of
// storage. -1 with errno set, ENODEV for what is neither.
int OpenVolume(const std::string& device, int flags)
{
    const int fd = open(device.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        close(fd);
        errno = ENODEV;
        return -1;
    }
    return fd;
}

}  // namespace

FatDirectory ReadFatDirectory(const std::string& device, std::string_view path)
{
    // Read past the page cache where the device takes direct reads, so that what a FUSE program
    // wrote there is read from the medium; else as any file.
    int fd = OpenVolume(device, O_DIRECT);
    std::optional<Volume> volume;
    bool opened = false;
    if (fd >= 0) {
        volume.emplace(fd, true);
        opened = volume->Open();
        if (!opened && volume->Error() == EINVAL) {  // a file system that opens for direct reads, but reads none
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        fd = OpenVolume(device, 0);
        if (fd < 0)
            return Failed(errno);
        volume.emplace(fd, false);
        opened = volume->Open();
    }
    FatDirectory read;
    if (!opened) {
        read = volume->Error() ? Failed(volume->Error()) : FatDirectory{FatReadOutcome::NotFat, {}, 0};
        close(fd);
        return read;
    }
    std::vector<Entry> entries;
    read.Outcome = FolderEntries(*volume, path, entries);
    if (read.Outcome == FatReadOutcome::Failed)
        read.Error = volume->Error();
    close(fd);
    for (Entry& entry : entries)
        read.Names.push_back(std::move(entry.Name));
    return read;
}

struct FatVolume::Parts {
    int Fd = -1;
    std::string Device;
    // The device dropped from the page cache once, before the first file is read through it: a drop
    // costs about a millisecond however little it drops, too much to pay for every file.
    std::once_flag Dropped;
    std::unique_ptr<Volume> Reader;
    std::mutex Lock;  // over Reader's caches and Folders
    // The folders looked in so far, by the path they were asked for: their files by name. A name
    // that two entries share stands for neither.
    struct Folder {
        bool Read = false;
        std::unordered_map<std::string, std::optional<Entry>> Files;
        std::multimap<std::string, std::string> Folded;  // names in upper case, for a name that differs in case
    };
    std::unordered_map<std::string, Folder> Folders;
    std::vector<std::unique_ptr<AlignedBuffer>> Buffers;  // for Read, one taken by each reader at a time
};

FatVolume::FatVolume() : parts_(std::make_unique<Parts>()) {}

FatVolume::~FatVolume()
{
    // What the reads through the cache left there stays, clean, as after any read: dropping it
    // would cost a run about a tenth of a second for 800 MiB, for nothing the kernel cannot reclaim.
    if (parts_->Fd >= 0)
        close(parts_->Fd);
}

std::unique_ptr<FatVolume> FatVolume::Open(const std::string& device)
{
    const int fd = OpenVolume(device, O_DIRECT);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<FatVolume> volume(new FatVolume());
    volume->parts_->Fd = fd;
    volume->parts_->Device = device;
    // A device whose blocks are larger than a direct read's unit cannot be read in it.
    int blockSize = 0;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && ioctl(fd, BLKSSZGET, &blockSize) == 0 &&
        blockSize > static_cast<int>(DirectAlign))
        return nullptr;
    volume->parts_->Reader = std::make_unique<Volume>(fd, true);
    if (!volume->parts_->Reader->Open())
        return nullptr;
    return volume;
}

std::optional<FatFile> FatVolume::Locate(std::string_view folder, std::string_view name)
{
    const std::lock_guard<std::mutex> lock(parts_->Lock);
    Parts::Folder& known = parts_->Folders[std::string(folder)];
    if (!known.Read) {
        std::vector<Entry> entries;
        if (FolderEntries(*parts_->Reader, folder, entries) != FatReadOutcome::Read)
            return std::nullopt;  // looked for again next time: nothing is kept of a failed read
        known.Read = true;
        for (Entry& entry : entries) {
            std::string upper = entry.Name;
            for (char& c : upper)
                c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            known.Folded.emplace(std::move(upper), entry.Name);
            auto [at, added] = known.Files.try_emplace(entry.Name, entry);
            if (!added)
                at->second.reset();
        }
    }
    auto found = known.Files.find(std::string(name));
    if (found == known.Files.end()) {
        // The medium may keep a short name in another case than the one asked for.
        std::string upper(name);
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        const auto [first, last] = known.Folded.equal_range(upper);
        if (first == last || std::next(first) != last)
            return std::nullopt;
        found = known.Files.find(first->second);
    }
    if (found == known.Files.end() || !found->second)
        return std::nullopt;
    const Entry& entry = *found->second;
    if (entry.Folder || entry.ValidSize != entry.Size)
        return std::nullopt;
    std::optional<std::vector<FatExtent>> extents = parts_->Reader->Extents(entry);
    if (!extents)
        return std::nullopt;
    return FatFile{entry.Size, std::move(*extents)};
}

namespace {

// Whether no page of the device's bytes [offset, offset + length) is in the page cache: only then
// does a read through the cache come from the medium. Pages found there (a FUSE program read them
// since the device was dropped) are dropped, and looked at again.
bool DroppedFromCache(int fd, std::uint64_t offset, std::uint64_t length)
{
    if (length == 0)
        return true;
    const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t start = offset & ~(page - 1);
    const std::uint64_t span = offset + length - start;
    void* map = mmap(nullptr, span, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(start));
    if (map == MAP_FAILED)
        return false;
    std::vector<unsigned char> resident((span + page - 1) / page);
    auto none = [&] {
        return mincore(map, span, resident.data()) == 0 &&
               std::none_of(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
    };
    // Written out by the run's final flush, so clean: dropping them loses nothing.
    const bool dropped = none() || (posix_fadvise(fd, static_cast<off_t>(start), static_cast<off_t>(span), POSIX_FADV_DONTNEED) == 0 && none());
    munmap(map, span);
    return dropped;
}

}  // namespace

int FatVolume::Read(const FatFile& file, const std::function<void(const char* data, std::size_t size)>& take)
{
    // Read through the page cache where none of the file's bytes is in it (the device is dropped
    // from it once, then each file looked at): the kernel then reads ahead, which keeps a stick busy
    // where direct reads one at a time wait on each other (here 800 MiB in about a third of the
    // time). Its own descriptor, for a read-ahead of its own.
    if (const int fd = OpenVolume(parts_->Device, 0); fd >= 0) {
        std::call_once(parts_->Dropped, [&] { posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); });
        const bool dropped = std::all_of(file.Extents.begin(), file.Extents.end(), [&](const FatExtent& extent) {
            return DroppedFromCache(fd, extent.Offset, extent.Length);
        });
        int outcome = -1;
        if (dropped) {
            posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
            constexpr std::size_t Chunk = 1 << 20;
            const std::unique_ptr<char[]> buffer(new char[Chunk]);
            std::uint64_t left = file.Size;
            outcome = 0;
            for (const FatExtent& extent : file.Extents) {
                for (std::uint64_t done = 0; outcome == 0 && done < extent.Length && left > 0;) {
                    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>({extent.Length - done, left, Chunk}));
                    const ssize_t n = pread(fd, buffer.get(), want, static_cast<off_t>(extent.Offset + done));
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n <= 0) {
                        outcome = n < 0 ? errno : EIO;
                        break;
                    }
                    take(buffer.get(), static_cast<std::size_t>(n));
                    done += static_cast<std::uint64_t>(n);
                    left -= static_cast<std::uint64_t>(n);
                }
            }
            if (outcome == 0 && left != 0)
                outcome = EIO;
        }
        close(fd);
        if (outcome >= 0)
            return outcome;
    }
    std::unique_ptr<AlignedBuffer> taken;
    {
        const std::lock_guard<std::mutex> lock(parts_->Lock);
        if (!parts_->Buffers.empty()) {
            taken = std::move(parts_->Buffers.back());
            parts_->Buffers.pop_back();
        }
    }
    if (!taken)
        taken = std::make_unique<AlignedBuffer>(DirectChunk + 2 * DirectAlign);
    AlignedBuffer& buffer = *taken;
    if (!buffer.Data)
        return ENOMEM;
    struct GiveBack {
        Parts& P;
        std::unique_ptr<AlignedBuffer>& B;
        ~GiveBack()
        {
            const std::lock_guard<std::mutex> lock(P.Lock);
            P.Buffers.push_back(std::move(B));
        }
    } giveBack{*parts_, taken};
    // A reader of its own: the shared one's caches are for Locate, and this one keeps none.
    Volume reader(parts_->Fd, true);
    std::uint64_t left = file.Size;
    for (const FatExtent& extent : file.Extents) {
        for (std::uint64_t done = 0; done < extent.Length && left > 0;) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>({extent.Length - done, left, DirectChunk}));
            const unsigned char* bytes = reader.ReadDirect(buffer, want, extent.Offset + done);
            if (!bytes)
                return reader.Error() ? reader.Error() : EIO;
            take(reinterpret_cast<const char*>(bytes), want);
            done += want;
            left -= want;
        }
    }
    return left == 0 ? 0 : EIO;
}

}  // namespace sortena::platform
