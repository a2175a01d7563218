#include "platform/PlanProbe.h"

#include "platform/FileHandle.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <system_error>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace sortena::platform {

PathKind ProbePath(const std::string& path, std::uint64_t* size)
{
    if (size)
        *size = 0;
    if (HasNul(path))
        return PathKind::Missing;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Unknown;
    if (!S_ISREG(st.st_mode))
        return PathKind::NotRegular;
    if (size)
        *size = static_cast<std::uint64_t>(st.st_size);
    return PathKind::Regular;
}

namespace {

PathKind LookFailure(int error)
{
    return error == ENOENT || error == ENOTDIR ? PathKind::Missing : PathKind::Unknown;
}

FileId IdOf(const struct stat& st)
{
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The source name in the folder dirFd (AT_FDCWD: a path as it stands).
SourceFacts ProbeSourceAt(int dirFd, const char* name)
{
    SourceFacts facts;
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // A folder on the way that this user may not enter: the file cannot be read either.
        facts.Readable = errno != EACCES;
        facts.Kind = LookFailure(errno);
        return facts;
    }
    facts.NameId = IdOf(st);
    if (S_ISLNK(st.st_mode) && fstatat(dirFd, name, &st, 0) != 0) {
        facts.Kind = LookFailure(errno);
        return facts;
    }
    facts.Id = IdOf(st);
    if (!S_ISREG(st.st_mode)) {
        facts.Kind = PathKind::NotRegular;
        return facts;
    }
    facts.Kind = PathKind::Regular;
    facts.Size = static_cast<std::uint64_t>(st.st_size);
    // For its owner a file's read permission is its owner bit alone (an ACL's owner entry is that
    // bit too), so the usual case needs no further call; any other case asks the system.
    static const uid_t us = geteuid();
    facts.Readable = (st.st_uid == us && (st.st_mode & S_IRUSR)) ||
                     faccessat(dirFd, name, R_OK, AT_EACCESS) == 0 || errno != EACCES;
    return facts;
}

TargetFacts ProbeTargetAt(int dirFd, const char* name)
{
    TargetFacts facts;
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return facts;
    facts.Kind = S_ISDIR(st.st_mode) ? TargetKind::Folder : TargetKind::Taken;
    facts.Size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    facts.Id = IdOf(st);
    return facts;
}

// Never 0, which marks an empty slot.
std::uint64_t NameHash(std::string_view name)
{
    const std::uint64_t h = std::hash<std::string_view>()(name);
    return h ? h : 1;
}

// File systems whose folders find a name only as it is written, unless the folder says otherwise
// (ext4's, f2fs's and tmpfs's case-folding folders).
bool NamesAreExact(int dirFd)
{
    struct statfs fs;
    if (fstatfs(dirFd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC: break;
    default: return false;
    }
    int flags = 0;
    return ioctl(dirFd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) == 0;
}

constexpr std::size_t HeldFolders = 8;

}  // namespace

SourceFacts ProbeSource(const std::string& path)
{
    if (HasNul(path))
        return SourceFacts{};
    return ProbeSourceAt(AT_FDCWD, path.c_str());
}

TargetFacts ProbeTarget(const std::string& path)
{
    if (HasNul(path))
        return TargetFacts{};
    return ProbeTargetAt(AT_FDCWD, path.c_str());
}

PlanProbe::PlanProbe(const std::string& outputDir)
{
    if (outputDir.empty() || HasNul(outputDir))
        return;
    outFd_ = open(outputDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

PlanProbe::~PlanProbe()
{
    if (outFd_ >= 0)
        close(outFd_);
    for (const Folder& f : folders_) {
        if (f.Fd >= 0)
            close(f.Fd);
    }
}

void PlanProbe::ReadListing()
{
    const int listFd = openat(outFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return;
    }
    std::vector<std::uint64_t> hashes;
    std::string lettered;  // a listed name with an ASCII letter, for the check below
    bool failed = false;
    for (;;) {
        errno = 0;
        const dirent* e = readdir(dir);
        if (!e) {
            failed = errno != 0;
            break;
        }
        const std::string_view name(e->d_name);
        hashes.push_back(NameHash(name));
        if (lettered.empty() && std::any_of(name.begin(), name.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            lettered = name;
    }
    closedir(dir);
    if (failed)
        return;
    std::size_t capacity = 16;
    while (capacity < hashes.size() * 2)
        capacity *= 2;
    names_.assign(capacity, 0);
    for (std::uint64_t h : hashes) {
        for (std::size_t at = h & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
            if (names_[at] == 0 || names_[at] == h) {
                names_[at] = h;
                break;
            }
        }
    }
    // A folder that finds a listed name under other letter cases (xfs made case-insensitive for
    // ASCII, a flag this program does not read) lists names it would not be asked for by.
    if (!lettered.empty()) {
        std::string other = lettered;
        for (char& c : other)
            c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                                            : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        struct stat st;
        if (!Listed(other) && fstatat(outFd_, other.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return;
    }
    listed_ = true;
}

bool PlanProbe::Listed(std::string_view name) const
{
    if (names_.empty())
        return false;
    const std::uint64_t h = NameHash(name);
    const std::size_t mask = names_.size() - 1;
    for (std::size_t at = h & mask;; at = (at + 1) & mask) {
        if (names_[at] == h)
            return true;
        if (names_[at] == 0)
            return false;
    }
}

int PlanProbe::FolderFd(std::string_view folder)
{
    ++uses_;
    for (Folder& f : folders_) {
        if (f.Path == folder) {
            f.LastUse = uses_;
            return f.Fd;
        }
    }
    Folder* slot = nullptr;
    if (folders_.size() < HeldFolders) {
        slot = &folders_.emplace_back();
    } else {
        slot = &*std::min_element(folders_.begin(), folders_.end(),
                                  [](const Folder& a, const Folder& b) { return a.LastUse < b.LastUse; });
        if (slot->Fd >= 0)
            close(slot->Fd);
    }
    slot->Path.assign(folder);
    slot->Fd = open(slot->Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    slot->LastUse = uses_;
    return slot->Fd;
}

SourceFacts PlanProbe::Source(const std::string& path)
{
    if (HasNul(path))
        return SourceFacts{};
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ProbeSourceAt(AT_FDCWD, path.c_str());
    // A folder that cannot be opened is looked through by path, which meets the same fault.
    const int dirFd = slash + 1 < path.size() ? FolderFd(std::string_view(path).substr(0, slash + 1)) : -1;
    return dirFd >= 0 ? ProbeSourceAt(dirFd, path.c_str() + slash + 1) : ProbeSourceAt(AT_FDCWD, path.c_str());
}

TargetFacts PlanProbe::Target(const std::string& name, const std::string& path)
{
    if (HasNul(path))
        return TargetFacts{};
    // The first few names are looked at one by one: a short plan reads no listing.
    if (!listingTried_ && outFd_ >= 0 && ++looks_ > DirectLooks) {
        listingTried_ = true;
        if (NamesAreExact(outFd_))
            ReadListing();
    }
    if (listed_ && !Listed(name))
        return TargetFacts{};
    return outFd_ >= 0 ? ProbeTargetAt(outFd_, name.c_str()) : ProbeTargetAt(AT_FDCWD, path.c_str());
}

SourceLookahead::SourceLookahead(std::size_t count, PathOf pathOf, std::size_t threads)
    : count_(count), pathOf_(std::move(pathOf)), facts_(Window * RunLength), holds_(Window)
{
    for (std::size_t t = 0; t < threads; ++t) {
        try {
            threads_.emplace_back([this] { Look(); });
        } catch (const std::system_error&) {  // as many as could be had, or none
            break;
        }
    }
}

SourceLookahead::~SourceLookahead()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void SourceLookahead::Look()
{
    PlanProbe probe({});
    std::string path;
    const std::size_t runs = (count_ + RunLength - 1) / RunLength;
    for (;;) {
        std::size_t run = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || nextRun_ >= runs || nextRun_ < askedRun_ + Window; });
            if (stopping_ || nextRun_ >= runs)
                return;
            run = nextRun_++;
        }
        // The slot's last run is done with: the plan asked for a path past it.
        SourceFacts* facts = facts_.data() + (run % Window) * RunLength;
        const std::size_t first = run * RunLength;
        for (std::size_t k = first; k < std::min(count_, first + RunLength); ++k) {
            pathOf_(k, path);
            facts[k - first] = probe.Source(path);
        }
        {
            std::lock_guard lock(mutex_);
            holds_[run % Window] = run + 1;
        }
        changed_.notify_all();
    }
}

SourceFacts SourceLookahead::Take(std::size_t k)
{
    const std::size_t run = k / RunLength;
    std::unique_lock lock(mutex_);
    if (run > askedRun_) {
        askedRun_ = run;
        changed_.notify_all();
    }
    changed_.wait(lock, [&] { return holds_[run % Window] == run + 1; });
    return facts_[(run % Window) * RunLength + k % RunLength];
}

bool PathExists(const std::string& path)
{
    struct stat st;
    return !HasNul(path) && lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return !HasNul(path) && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace sortena::platform
