#include "platform/FileCopy.h"

#include "platform/FileHandle.h"
#include "platform/System.h"
#include "platform/Temporaries.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sortena::platform {

namespace {

constexpr std::size_t CopyChunk = std::size_t(1) << 30;      // copy_file_range per call
constexpr std::size_t BufferSize = std::size_t(256) << 10;   // read/write fallback
constexpr std::uint64_t SmallFile = 16 << 10;                // copied by a read and a write
constexpr int SourceChangedError = INT_MIN;                  // what CopyData returns for a source changed meanwhile

// The steps of a copy, for telling what an errno means.
enum Step {
    StepSource,     // looking at, opening or reading the source
    StepTemporary,  // making a temporary of ours in the folder
    StepTarget,     // making the target itself (ExclusiveCreate)
    StepWrite,      // writing the copy's content
    StepPublish,    // giving the whole copy its name (link or rename)
};

// The one place where an errno becomes a reason. dirGone tells a vanished folder from a name the
// file system would not take (exfat-fuse answers ENOENT for "a:b").
CopyStatus Classify(int step, int error, bool dirGone)
{
    if (step == StepSource) {
        switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return CopyStatus::SourceMissing;
        case EACCES:
        case EPERM: return CopyStatus::SourceUnreadable;
        case ENXIO:  // a socket, or a device without its driver
        case ENODEV: return CopyStatus::NotRegular;
        default: return CopyStatus::Other;
        }
    }
    switch (error) {
    case ENOSPC:
    case EDQUOT: return CopyStatus::DiskFull;
    case EROFS: return CopyStatus::ReadOnlyMedium;
    case EFBIG: return CopyStatus::FileTooLarge;
    case EACCES: return CopyStatus::NoPermission;
    default: break;
    }
    if (step == StepWrite)
        return CopyStatus::Other;
    switch (error) {
    case EEXIST:
    case ENOTEMPTY: return CopyStatus::TargetExists;
    case EISDIR: return CopyStatus::TargetIsFolder;
    case ENOENT:
    case ENOTDIR: return dirGone ? CopyStatus::TargetDirMissing : CopyStatus::NameNotAllowedOnMedium;
    case ENAMETOOLONG: return CopyStatus::NameNotAllowed;
    case EILSEQ:
    case EINVAL: return step == StepTemporary ? CopyStatus::NotSupported : CopyStatus::NameNotAllowedOnMedium;
    case EPERM:
        // Where only the target's own name differs from what already worked (fusefat refuses names
        // outside ASCII this way), the name is what the medium refuses.
        return step == StepTarget ? CopyStatus::NameNotAllowedOnMedium : CopyStatus::NotSupported;
    case EOPNOTSUPP:
    case ENOSYS:
    case EXDEV:
    case EMLINK: return CopyStatus::NotSupported;
    default: return CopyStatus::Other;
    }
}

CopyResult Result(CopyStatus status, int error, std::uint64_t bytes = 0)
{
    CopyResult r;
    r.Status = status;
    r.Error = error;
    r.Bytes = bytes;
    return r;
}

// The errnos with which a file system says it has no such operation at all.
bool Unsupported(int error)
{
    return error == EINVAL || error == EOPNOTSUPP || error == ENOSYS || error == EPERM || error == EXDEV ||
           error == EMLINK;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies from the current offsets to the end of the source, or until limit bytes are copied when
// limit is not 0; 0, or the errno that stopped it. readError tells whether the source or the
// target failed.
int ReadWriteCopy(int in, int out, std::uint64_t& copied, bool& readError, ContentHash& hash, std::uint64_t limit = 0)
{
    // A small file's bytes go through the stack: a run of a few small files maps no buffer.
    char small[SmallFile];
    thread_local std::unique_ptr<char[]> large;
    const bool fits = limit && limit <= SmallFile;
    if (!fits && !large)
        large = std::make_unique_for_overwrite<char[]>(BufferSize);
    char* const buffer = fits ? small : large.get();
    const std::size_t room = fits ? sizeof small : BufferSize;
    for (;;) {
        if (limit && copied >= limit)
            return 0;
        const std::size_t want = limit ? static_cast<std::size_t>(std::min<std::uint64_t>(limit - copied, room)) : room;
        ssize_t n = read(in, buffer, want);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            readError = true;
            return errno;
        }
        if (!WriteAll(out, buffer, static_cast<std::size_t>(n)))
            return errno;
        hash.Add(buffer, static_cast<std::size_t>(n));
        copied += static_cast<std::uint64_t>(n);
    }
}

// The umask, as the kernel reports it; all bits when it cannot be read. Read rather than set and
// restored: another thread creating a file meanwhile would get the wrong mode.
unsigned ProcessUmask()
{
    if (const int known = KnownUmask(); known >= 0)
        return static_cast<unsigned>(known);
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0777;
    char text[4096];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return 0777;
    text[n] = '\0';
    const char* at = std::strstr(text, "\nUmask:");
    if (!at)
        return 0777;
    char* end = nullptr;
    const unsigned long mask = std::strtoul(at + 8, &end, 8);
    return end == at + 8 ? 0777 : static_cast<unsigned>(mask & 0777);
}

bool ProcFdUsable()
{
    static const bool usable = access("/proc/self/fd", X_OK) == 0;
    return usable;
}

}  // namespace

struct OutputFolder::Source {
    FileHandle Fd;
    struct stat St {};
    std::string Path;        // as given, for the journal of a copy made under its own name; empty for bytes in memory
    std::uint64_t Hash = 0;  // of what was copied, as Kind says
    HashKind Kind = HashKind::None;
};

namespace {

// Looking first keeps a device from being opened at all (opening some has effects); the fstat after
// the open closes the gap in which the path could have been swapped. A source that was seen to be a
// regular file a moment ago is opened without that first look.
CopyResult OpenSourceFile(const std::string& source, FileHandle& fd, struct stat& st, bool seenRegular)
{
    if (HasNul(source))
        return Result(CopyStatus::SourceMissing, EINVAL);
    if (!seenRegular) {
        if (stat(source.c_str(), &st) != 0)
            return Result(Classify(StepSource, errno, false), errno);
        if (!S_ISREG(st.st_mode))
            return Result(CopyStatus::NotRegular, 0);
    }
    fd = FileHandle(open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.Valid())
        return Result(Classify(StepSource, errno, false), errno);
    if (fstat(fd.Get(), &st) != 0)
        return Result(CopyStatus::Other, errno);
    if (!S_ISREG(st.st_mode))
        return Result(CopyStatus::NotRegular, 0);
    return Result(CopyStatus::Copied, 0);
}

}  // namespace

namespace {

// The source as it was when it was opened, looked at again once copied: a file that grew, shrank or
// was written to meanwhile has a copy that matches neither version.
bool SourceChanged(int fd, const struct stat& before)
{
    struct stat now;
    if (fstat(fd, &now) != 0)
        return true;
    return now.st_size != before.st_size || now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != before.st_mtim.tv_nsec || now.st_ctim.tv_sec != before.st_ctim.tv_sec ||
           now.st_ctim.tv_nsec != before.st_ctim.tv_nsec;
}

int OpenFolder(const std::string& dir, int& error)
{
    if (dir.empty() || HasNul(dir)) {
        error = ENOENT;
        return -1;
    }
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        error = errno;
    return fd;
}

}  // namespace

OutputFolder::OutputFolder(const std::string& dir) : dirFd_(OpenFolder(dir, openError_)), journal_(dirFd_, dir)
{
    if (dirFd_ >= 0)
        medium_ = DescribeMedium(dirFd_, false);
    rules_ = RulesFor(medium_);
}

OutputFolder::~OutputFolder()
{
    Finish();
    if (dirFd_ >= 0)
        close(dirFd_);
}

void OutputFolder::Finish()
{
    RemoveFailedFills();
    journal_.Finish();
}

CopyResult OutputFolder::OpenFailure() const
{
    if (IsOpen())
        return Result(CopyStatus::Copied, 0);
    switch (openError_) {
    case ENOENT:
    case ENOTDIR: return Result(CopyStatus::TargetDirMissing, openError_);
    case EACCES:
    case EPERM: return Result(CopyStatus::NoPermission, openError_);
    default: return Result(CopyStatus::Other, openError_);
    }
}

FreeSpace OutputFolder::Space() const
{
    return IsOpen() ? QueryFreeSpace(dirFd_) : FreeSpace{};
}

void OutputFolder::ForceWay(PublishWay way)
{
    guardedWay_ = way;
    unnamed_ = way == PublishWay::Unnamed ? 0 : -1;
}

// The folder held open tells whether it was removed meanwhile (no links left): then that is the
// reason, whatever the step's errno says. fusefat refuses a write with EPERM when its medium is full.
CopyResult OutputFolder::Fail(int step, int error) const
{
    struct stat st;
    if (fstat(dirFd_, &st) != 0 || st.st_nlink == 0)
        return Result(CopyStatus::TargetDirMissing, error ? error : ENOENT);
    if (step == StepWrite && error == EPERM && medium_.Fuse)
        return Result(CopyStatus::DiskFull, error);
    return Result(Classify(step, error, false), error);
}

// What CopyData's failure means: the source's (negative), a change of the source, or the target's.
CopyResult OutputFolder::DataFailure(int e) const
{
    if (e == SourceChangedError)
        return Result(CopyStatus::SourceChanged, 0);
    return e < 0 ? Result(Classify(StepSource, -e, false), -e) : Fail(StepWrite, e);
}

int OutputFolder::CreateTemporary(std::string& name)
{
    return CreateLocked(dirFd_, TemporaryPrefix, {}, name);
}

int OutputFolder::OpenUnnamed(unsigned mode)
{
    if (unnamed_ < 0 || !ProcFdUsable())
        return -EOPNOTSUPP;
    const int fd = openat(dirFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) {
        unnamed_ = 1;
        return fd;
    }
    const int e = errno;
    if (e == EOPNOTSUPP || e == EISDIR || e == EINVAL || e == ENOSYS)
        unnamed_ = -1;
    return -e;
}

// Gives the unnamed file its name; fails with EEXIST when the name is taken. Linking the open file
// itself needs a capability most users lack; the way through /proc works for everyone, but costs a
// path walk, so the direct way is kept for as long as it works.
int OutputFolder::LinkUnnamed(int fd, const std::string& name)
{
    if (linkDirect_ >= 0) {
        if (linkat(fd, "", dirFd_, name.c_str(), AT_EMPTY_PATH) == 0) {
            linkDirect_ = 1;
            return 0;
        }
        if (errno != ENOENT && errno != EPERM)
            return errno;
    }
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, procPath, dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    if (linkDirect_ == 0)
        linkDirect_ = -1;
    return 0;
}

// Gives the copy the source's permission bits and times. A copy made with the source's bits has
// them already unless the umask took some, or the folder's default ACL or a FUSE program decided
// them instead. Best effort: some file systems (FAT on a music player's card) take no permission
// bits, and the copy is no less a copy for that. Set-id bits are not carried over.
void OutputFolder::LearnCreationMask()
{
    const ssize_t acl = fgetxattr(dirFd_, "system.posix_acl_default", nullptr, 0);
    const bool noDefaultAcl = acl < 0 && (errno == ENODATA || errno == EOPNOTSUPP);
    creationMask_ = static_cast<int>(noDefaultAcl && !medium_.Fuse ? ProcessUmask() : 0777);
}

void OutputFolder::KeepAttributes(int out, const struct stat& st, bool madeWithMode)
{
    if (madeWithMode && creationMask_ < 0)
        LearnCreationMask();
    if (!madeWithMode || (st.st_mode & 0777 & static_cast<unsigned>(creationMask_)) != 0)
        (void)fchmod(out, st.st_mode & 0777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)futimens(out, times);
}

// Copies the whole source into the empty target; 0, or the errno that stopped it. A failure of the
// source comes back negative, so that it is reported as the source's. The source's hash is what the
// copy holds: the bytes are hashed as they are written, and where the kernel copied them (and the
// program never saw them), the samples are read back from the source, in the page cache by then.
// Either way the source is looked at once more, and a change while it was copied fails the copy.
int OutputFolder::CopyData(Source& src, int out, std::uint64_t& copied)
{
    const int in = src.Fd.Get();
    const struct stat& st = src.St;
    thread_local ContentHash hash;
    hash.Reset();
    copied = 0;
    bool inKernel = false;
    const int e = CopyBytes(in, out, st, copied, inKernel, hash);
    if (e)
        return e;
    if (SourceChanged(in, st))
        return SourceChangedError;
    src.Kind = inKernel ? HashKind::Sampled : HashKind::Whole;
    src.Hash = hash.Digest();
    if (inKernel && !SampleHash(in, copied, src.Hash))
        src.Kind = HashKind::None;
    return 0;
}

int OutputFolder::CopyBytes(int in, int out, const struct stat& st, std::uint64_t& copied, bool& inKernel,
                            ContentHash& hash)
{
    bool readError = false;
    auto readWrite = [&](std::uint64_t limit = 0) {
        const int e = ReadWriteCopy(in, out, copied, readError, hash, limit);
        return readError ? -e : e;
    };
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size == 0)  // empty, or a file such as those in /proc that reports no size: read it
        return readWrite();
    // A copy to be read back is hashed as it goes through the program, so that its source is read
    // once. Through FUSE that costs no more than the kernel's copy within a medium, which takes every
    // byte through the FUSE program as well.
    if (hashEveryByte_)
        return readWrite();
    // A run copies many files between the same two file systems: where cloning failed once, it is
    // not tried again, since copy_file_range still shares blocks where it can.
    if (!cloneMissed_ || cloneMissDev_ != static_cast<std::uint64_t>(st.st_dev)) {
        if (ioctl(out, FICLONE, in) == 0) {
            copied = size;
            inKernel = true;
            return 0;
        }
        cloneMissed_ = true;
        cloneMissDev_ = static_cast<std::uint64_t>(st.st_dev);
    }
    // A small file is copied for less by one read and one write than by copy_file_range, whose
    // machinery costs more than the copy itself.
    if (size <= SmallFile)
        return readWrite(size);
    if (size >= (std::uint64_t(1) << 20))
        (void)posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    while (copied < size) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - copied, CopyChunk));
        ssize_t n = copy_file_range(in, nullptr, out, nullptr, want, 0);
        if (n > 0) {
            copied += static_cast<std::uint64_t>(n);
            inKernel = true;
            continue;
        }
        if (n == 0) {
            if (copied == 0)  // the size was not the content's (a /proc or /sys file)
                return readWrite();
            return 0;  // the file got shorter while we copied it
        }
        if (errno == EINTR)
            continue;
        if (copied == 0 && (errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS ||
                            errno == EBADF || errno == EPERM))
            return readWrite();
        if (errno == EIO)  // copy_file_range cannot tell whose; reading alone can
            return readWrite();
        return errno;
    }
    return 0;
}

// Decided once per folder: each way is the next one's fallback.
CopyResult OutputFolder::DecideGuardedWay()
{
    if (guardedWay_)
        return Result(CopyStatus::Copied, 0);
    // On FAT and exFAT a folder lists its files in the order they were made, and players play them
    // in that order: the copies are made under their own names, one after the other, and nothing
    // else is made there, since a file made and removed leaves a gap that a later, shorter name fills.
    if (medium_.Family == FsFamily::Fat || medium_.Family == FsFamily::ExFat) {
        guardedWay_ = PublishWay::ExclusiveCreate;
        return Result(CopyStatus::Copied, 0);
    }
    // O_TMPFILE: nothing is ever seen under a name until the copy is whole, and a crash leaves
    // nothing at all.
    if (unnamed_ >= 0 && ProcFdUsable()) {
        const int fd = OpenUnnamed();
        if (fd >= 0) {
            close(fd);
            guardedWay_ = PublishWay::Unnamed;
            return Result(CopyStatus::Copied, 0);
        }
        if (unnamed_ == 0)
            return Fail(StepTemporary, -fd);
    }
    // Then a named temporary renamed without replacing (many FUSE mounts answer EINVAL for the
    // flag); then a hard link, which refuses a taken name just as well (NTFS through ntfs-3g); then
    // the target itself, created exclusively, as cp -n does. Tried on an empty file of ours, made
    // without opening it: some FUSE programs hide a removed file that is still open instead of
    // removing it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string first = TemporaryName();
        std::string second = TemporaryName();
        if (mknodat(dirFd_, first.c_str(), S_IFREG | 0600, 0) != 0) {
            const int e = errno;
            if (e == EEXIST)
                continue;
            if (!Unsupported(e))
                return Fail(StepTemporary, e);
            // No mknod here: made by an open, closed at once.
            const int fd = openat(dirFd_, first.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (Unsupported(errno)) {  // a medium that takes no names of ours can still take the targets'
                    guardedWay_ = PublishWay::ExclusiveCreate;
                    return Result(CopyStatus::Copied, 0);
                }
                return Fail(StepTemporary, errno);
            }
            close(fd);
        }
        if (renameat2(dirFd_, first.c_str(), dirFd_, second.c_str(), RENAME_NOREPLACE) == 0) {
            unlinkat(dirFd_, second.c_str(), 0);
            guardedWay_ = PublishWay::NoReplaceRename;
            return Result(CopyStatus::Copied, 0);
        }
        // Another run cleaned it up meanwhile, or took the second name: once more.
        if (errno == ENOENT || errno == EEXIST) {
            unlinkat(dirFd_, first.c_str(), 0);
            continue;
        }
        const bool linked = linkat(dirFd_, first.c_str(), dirFd_, second.c_str(), 0) == 0;
        const int linkError = errno;
        if (linked)
            unlinkat(dirFd_, second.c_str(), 0);
        unlinkat(dirFd_, first.c_str(), 0);
        if (!linked && (linkError == ENOENT || linkError == EEXIST))
            continue;
        guardedWay_ = linked ? PublishWay::LinkThenUnlink : PublishWay::ExclusiveCreate;
        return Result(CopyStatus::Copied, 0);
    }
    guardedWay_ = PublishWay::ExclusiveCreate;
    return Result(CopyStatus::Copied, 0);
}

// A file system that makes unnamed files but will not link them (some FUSE programs) has them
// turned off for the rest of the run; the file at hand is read again from its start.
bool OutputFolder::RefuseUnnamed(Source& src, int linkError)
{
    if (linkError == EEXIST || !Unsupported(linkError))
        return false;
    if (!src.Fd.Valid()) {  // a copy made ahead, whose source was closed once copied
        struct stat st;
        if (OpenSourceFile(src.Path, src.Fd, st, true).Ok() && SourceChanged(src.Fd.Get(), src.St))
            src.Fd.Close();
    }
    if (!src.Fd.Valid() || lseek(src.Fd.Get(), 0, SEEK_SET) != 0)
        return false;
    unnamed_ = -1;
    return true;
}

// What every file written into the folder is checked for first; made is cleared.
CopyResult OutputFolder::CanWrite(std::string_view name, MadeFile* made) const
{
    if (made)
        *made = {};
    if (!IsOpen())
        return OpenFailure();
    if (!IsPlainName(name))
        return Result(CopyStatus::NameNotAllowed, EINVAL);
    return Result(CopyStatus::Copied, 0);
}

namespace {

void TellSource(const struct stat& st, CopyResult& r)
{
    r.SourceSeen = true;
    r.SourceSize = static_cast<std::uint64_t>(st.st_size);
    r.SourceMtimeNs = TimeNs(st.st_mtim);
}

}  // namespace

CopyResult OutputFolder::Copy(const std::string& source, std::string_view name, bool failIfExists,
                              const CopyHints& hints, MadeFile* made)
{
    if (CopyResult r = CanWrite(name, made); !r.Ok())
        return r;
    Source src;
    if (CopyResult r = OpenSourceFile(source, src.Fd, src.St, hints.SourceRegular); !r.Ok())
        return r;
    src.Path = source;
    if (medium_.MaxFileSize && static_cast<std::uint64_t>(src.St.st_size) > medium_.MaxFileSize)
        return Result(CopyStatus::FileTooLarge, EFBIG);
    const std::string target(name);
    CopyResult r = failIfExists ? CopyGuarded(src, target, !hints.TargetFree, made) : CopyReplacing(src, target, made);
    TellSource(src.St, r);
    return r;
}

struct AheadCopy::Parts {
    OutputFolder::Source Src;
    FileHandle Out;
    std::uint64_t Copied = 0;
    // Named ahead: the folder and the name of the file made there (until it is published or dropped),
    // or the name found taken; empty for an unnamed file.
    const OutputFolder* Folder = nullptr;
    std::string Name;
    bool Taken = false;
    std::optional<CopyResult> Failure;  // the fill's
    std::optional<struct stat> Filled;  // the whole copy as its fill left it, once closed there
};

AheadCopy::AheadCopy() : parts_(std::make_unique<Parts>()) {}

AheadCopy::~AheadCopy()
{
    if (!parts_->Folder)
        return;
    if (parts_->Out.Valid())
        parts_->Folder->RemoveMade(parts_->Out.Release(), parts_->Name);
    else if (parts_->Filled)
        parts_->Folder->RemoveMade(*parts_->Filled, parts_->Name);
}

// Removes the file this folder made as name, open here as out: closed first (a FUSE program would
// hide an open file instead of removing it), and removed only while the name is still that file.
void OutputFolder::RemoveMade(int out, const std::string& name) const
{
    struct stat mine;
    const bool known = fstat(out, &mine) == 0;
    close(out);
    if (known)
        RemoveMade(mine, name);
}

void OutputFolder::RemoveMade(const struct stat& mine, const std::string& name) const
{
    struct stat there;
    if (fstatat(dirFd_, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == mine.st_dev &&
        there.st_ino == mine.st_ino)
        unlinkat(dirFd_, name.c_str(), 0);
}

void OutputFolder::RemoveFailedFills()
{
    for (auto& [fd, name] : failedFills_) {
        RemoveMade(fd, name);
        journal_.Done(name);
    }
    failedFills_.clear();
}

bool OutputFolder::MakesAhead()
{
    if (makesAhead_ == 0) {
        const bool fits = IsOpen() && medium_.Family != FsFamily::Fat && medium_.Family != FsFamily::ExFat &&
                          !medium_.Fuse && DecideGuardedWay().Ok() && guardedWay_ == PublishWay::Unnamed;
        makesAhead_ = fits ? 1 : -1;
        if (fits && creationMask_ < 0)  // learnt here once, not by each thread
            LearnCreationMask();
    }
    return makesAhead_ > 0;
}

// A copy made or named ahead, its source open and the first checks passed; null, with failure set,
// when it cannot be made.
std::unique_ptr<AheadCopy> OutputFolder::OpenAhead(const std::string& source, std::string_view name,
                                                   const CopyHints& hints, CopyResult& failure)
{
    if (failure = CanWrite(name, nullptr); !failure.Ok())
        return nullptr;
    auto copy = std::make_unique<AheadCopy>();
    AheadCopy::Parts& p = *copy->parts_;
    if (failure = OpenSourceFile(source, p.Src.Fd, p.Src.St, hints.SourceRegular); !failure.Ok())
        return nullptr;
    p.Src.Path = source;
    if (medium_.MaxFileSize && static_cast<std::uint64_t>(p.Src.St.st_size) > medium_.MaxFileSize) {
        failure = Result(CopyStatus::FileTooLarge, EFBIG);
        return nullptr;
    }
    return copy;
}

std::unique_ptr<AheadCopy> OutputFolder::MakeAhead(const std::string& source, std::string_view name,
                                                   const CopyHints& hints, CopyResult& failure)
{
    std::unique_ptr<AheadCopy> copy = OpenAhead(source, name, hints, failure);
    if (!copy)
        return nullptr;
    AheadCopy::Parts& p = *copy->parts_;
    p.Out = FileHandle(OpenUnnamed(p.Src.St.st_mode & 0777));
    if (!p.Out.Valid()) {
        failure = Fail(StepTemporary, -p.Out.Get());
        return nullptr;
    }
    if (int e = CopyData(p.Src, p.Out.Get(), p.Copied)) {
        failure = DataFailure(e);
        return nullptr;
    }
    KeepAttributes(p.Out.Get(), p.Src.St, true);
    p.Src.Fd.Close();  // here, not on the publishing thread
    return copy;
}

CopyResult OutputFolder::Publish(AheadCopy& copy, std::string_view name, bool failIfExists, const CopyHints&,
                                 MadeFile* made)
{
    if (CopyResult r = CanWrite(name, made); !r.Ok())
        return r;
    AheadCopy::Parts& p = *copy.parts_;
    const std::string target(name);
    if (!p.Name.empty()) {
        CopyResult r;
        if (p.Taken) {
            r = failIfExists ? Taken(target) : CopyReplacing(p.Src, target, made);
        } else if (p.Failure) {
            r = *p.Failure;
            // A few are held for later; past that a medium refuses every fill (full), and order is lost anyway.
            constexpr std::size_t MostHeld = 256;
            failedFills_.emplace_back(p.Out.Release(), p.Name);
            p.Folder = nullptr;
            if (failedFills_.size() > MostHeld)
                RemoveFailedFills();
        } else {
            if (p.Filled && made) {
                *made = {};
                made->Hash = p.Src.Hash;
                made->Kind = p.Src.Kind;
                TakeStat(*p.Filled, rules_, *made);
                made->Known = true;
            } else {
                Describe(p.Out.Get(), p.Src, target, made);
            }
            journal_.Done(p.Name);
            p.Out.Close();
            p.Folder = nullptr;
            r = Result(CopyStatus::Copied, 0, p.Copied);
        }
        TellSource(p.Src.St, r);
        return r;
    }
    // The name is not looked at first: the copy is made, and the link refuses a taken name.
    CopyResult r = failIfExists ? NameUnnamed(p.Src, p.Out.Get(), target, false, p.Copied, made)
                                : NameReplacing(p.Src, p.Out, target, p.Copied, made);
    TellSource(p.Src.St, r);
    return r;
}

bool OutputFolder::NamesAhead()
{
    return IsOpen() && DecideGuardedWay().Ok() && guardedWay_ == PublishWay::ExclusiveCreate;
}

std::unique_ptr<AheadCopy> OutputFolder::NameAhead(const std::string& source, std::string_view name,
                                                   const CopyHints& hints, CopyResult& failure)
{
    std::unique_ptr<AheadCopy> copy = OpenAhead(source, name, hints, failure);
    if (!copy)
        return nullptr;
    AheadCopy::Parts& p = *copy->parts_;
    p.Name = std::string(name);
    // Journaled before it is made, as an inline copy under its own name is.
    journal_.Intend(p.Name, source, static_cast<std::uint64_t>(p.Src.St.st_size));
    p.Out = FileHandle(openat(dirFd_, p.Name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!p.Out.Valid()) {
        const int e = errno;
        journal_.Done(p.Name);
        if (e != EEXIST) {
            failure = Fail(StepTarget, e);
            return nullptr;
        }
        p.Taken = true;
        return copy;
    }
    p.Folder = this;
    return copy;
}

void OutputFolder::FillAhead(AheadCopy& copy)
{
    AheadCopy::Parts& p = *copy.parts_;
    if (!p.Out.Valid() || p.Failure)
        return;
    if (int e = CopyData(p.Src, p.Out.Get(), p.Copied)) {
        p.Failure = DataFailure(e);
        // Emptied now, removed once no more names are made here (RemoveFailedFills); a killed run's next run
        // removes it either way.
        if (ftruncate(p.Out.Get(), 0) == 0)
            p.Copied = 0;
        return;
    }
    KeepAttributes(p.Out.Get(), p.Src.St, false);
    p.Src.Fd.Close();  // here, not on the publishing thread
    // Looked at and closed here too, where the open file tells what it is (not through FUSE, whose
    // program may set the times only at the close): the publishing thread has only to end it.
    if (struct stat st; !medium_.Fuse && fstat(p.Out.Get(), &st) == 0) {
        p.Filled = st;
        p.Out.Close();
    }
}

CopyResult OutputFolder::WriteFile(std::string_view name, std::string_view bytes, bool failIfExists, MadeFile* made)
{
    if (CopyResult r = CanWrite(name, made); !r.Ok())
        return r;
    // The bytes become a file in memory that is copied as any source is, so the file is published
    // whole, by the way this folder's copies take.
    Source src;
    src.Fd = FileHandle(memfd_create("sortena-file", MFD_CLOEXEC));
    if (!src.Fd.Valid())
        return Result(CopyStatus::Other, errno);
    if (int e = WriteAllAt(src.Fd.Get(), bytes, 0))
        return Result(CopyStatus::Other, e);
    if (fchmod(src.Fd.Get(), 0644) != 0 || fstat(src.Fd.Get(), &src.St) != 0)
        return Result(CopyStatus::Other, errno);
    const std::string target(name);
    return failIfExists ? CopyGuarded(src, target, true, made) : CopyReplacing(src, target, made);
}

// What has the name: a folder, or anything else.
CopyResult OutputFolder::Taken(const std::string& name) const
{
    struct stat there;
    const bool folder = fstatat(dirFd_, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(there.st_mode);
    return Result(folder ? CopyStatus::TargetIsFolder : CopyStatus::TargetExists, EEXIST);
}

// What the copy is, told by the file still open once it has its name (giving it the name changes its
// status-change time), or by the name where it is closed. A FUSE program may set the times only when
// the file is closed: there the caller looks later, and only the hash is told here.
void OutputFolder::Describe(int out, const Source& src, const std::string& name, MadeFile* made) const
{
    if (!made)
        return;
    *made = {};
    made->Hash = src.Hash;
    made->Kind = src.Kind;
    struct stat st;
    if (medium_.Fuse || (out >= 0 ? fstat(out, &st) : fstatat(dirFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW)) != 0)
        return;
    TakeStat(st, rules_, *made);
    made->Known = true;
}

CopyResult OutputFolder::CopyGuarded(Source& src, const std::string& name, bool lookFirst, MadeFile* made)
{
    // A target already there would only be found after the whole file was copied. The publishing
    // step stays the guard; this look saves the copy in the common case of a rerun into a full folder.
    // Where the caller has just seen the name free, the look is left to a refused publishing step.
    if (lookFirst) {
        struct stat there;
        if (fstatat(dirFd_, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
            return Result(S_ISDIR(there.st_mode) ? CopyStatus::TargetIsFolder : CopyStatus::TargetExists, EEXIST);
    }
    auto refused = [&](int step, int e) { return !lookFirst && e == EEXIST ? Taken(name) : Fail(step, e); };
    // Where unnamed files may work, the first copy's own is what tries them: no file is made to find out.
    FileHandle first;
    if (!guardedWay_ && medium_.Family != FsFamily::Fat && medium_.Family != FsFamily::ExFat && unnamed_ >= 0 &&
        ProcFdUsable()) {
        first = FileHandle(OpenUnnamed(src.St.st_mode & 0777));
        if (first.Valid())
            guardedWay_ = PublishWay::Unnamed;
    }
    if (CopyResult r = DecideGuardedWay(); !r.Ok())
        return r;

    std::uint64_t copied = 0;
    if (made)
        *made = {};

    if (*guardedWay_ == PublishWay::Unnamed) {
        FileHandle out(first.Valid() ? first.Release() : OpenUnnamed(src.St.st_mode & 0777));
        if (!out.Valid())
            return Fail(StepTemporary, -out.Get());
        if (int e = CopyData(src, out.Get(), copied))
            return DataFailure(e);
        KeepAttributes(out.Get(), src.St, true);
        return NameUnnamed(src, out.Get(), name, lookFirst, copied, made);
    }

    if (*guardedWay_ == PublishWay::ExclusiveCreate) {
        // Written ahead: a run killed at any moment after the create leaves a journal that names the
        // file, so that the next run can tell its partial copy from a file of the user's.
        journal_.Intend(name, src.Path, static_cast<std::uint64_t>(src.St.st_size));
        FileHandle out(openat(dirFd_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!out.Valid()) {
            const int e = errno;
            journal_.Done(name);
            return refused(StepTarget, e);
        }
        if (int e = CopyData(src, out.Get(), copied)) {
            out.Close();  // closed first: a FUSE program would hide an open file instead of removing it
            unlinkat(dirFd_, name.c_str(), 0);
            journal_.Done(name);
            return DataFailure(e);
        }
        KeepAttributes(out.Get(), src.St, false);
        Describe(out.Get(), src, name, made);
        journal_.Done(name);
        return Result(CopyStatus::Copied, 0, copied);
    }

    std::string temp;
    FileHandle out(CreateTemporary(temp));
    if (!out.Valid())
        return Fail(StepTemporary, -out.Get());
    auto failRemoving = [&](CopyResult r) {
        out.Close();
        unlinkat(dirFd_, temp.c_str(), 0);
        return r;
    };
    if (int e = CopyData(src, out.Get(), copied))
        return failRemoving(DataFailure(e));
    KeepAttributes(out.Get(), src.St, false);
    if (*guardedWay_ == PublishWay::NoReplaceRename) {
        if (renameat2(dirFd_, temp.c_str(), dirFd_, name.c_str(), RENAME_NOREPLACE) != 0)
            return failRemoving(refused(StepPublish, errno));
    } else {
        if (linkat(dirFd_, temp.c_str(), dirFd_, name.c_str(), 0) != 0)
            return failRemoving(refused(StepPublish, errno));
        out.Close();
        unlinkat(dirFd_, temp.c_str(), 0);
    }
    Describe(out.Get(), src, name, made);
    return Result(CopyStatus::Copied, 0, copied);
}

// Gives a whole unnamed copy its name, refused where the name is taken. A file system that makes
// unnamed files but will not link them has the next way decided, which copies the file again.
CopyResult OutputFolder::NameUnnamed(Source& src, int out, const std::string& name, bool lookFirst,
                                     std::uint64_t copied, MadeFile* made)
{
    if (int e = LinkUnnamed(out, name)) {
        if (!RefuseUnnamed(src, e))
            return !lookFirst && e == EEXIST ? Taken(name) : Fail(StepPublish, e);
        guardedWay_.reset();
        return CopyGuarded(src, name, lookFirst, made);
    }
    Describe(out, src, name, made);
    return Result(CopyStatus::Copied, 0, copied);
}

// Gives a whole unnamed copy a name of ours, then renames it over the target.
CopyResult OutputFolder::NameReplacing(Source& src, FileHandle& out, const std::string& name, std::uint64_t copied,
                                       MadeFile* made)
{
    (void)flock(out.Get(), LOCK_EX | LOCK_NB);  // a run cleaning up leaves a locked temporary alone
    std::string temp;
    int e = EEXIST;
    for (int attempt = 0; attempt < 100 && e == EEXIST; ++attempt) {
        temp = TemporaryName();
        e = LinkUnnamed(out.Get(), temp);
    }
    if (e) {
        if (!RefuseUnnamed(src, e))
            return Fail(StepPublish, e);
        return CopyReplacing(src, name, made);
    }
    if (renameat(dirFd_, temp.c_str(), dirFd_, name.c_str()) != 0) {
        const CopyResult r = Fail(StepPublish, errno);
        out.Close();
        unlinkat(dirFd_, temp.c_str(), 0);
        return r;
    }
    Describe(out.Get(), src, name, made);
    return Result(CopyStatus::Copied, 0, copied);
}

// Without the guard an existing target is replaced by renaming a complete copy over it, so that a
// crash leaves the old file or the new one under the name, never a part of either; what a crash
// can leave is a temporary of ours, which the next run removes.
CopyResult OutputFolder::CopyReplacing(Source& src, const std::string& name, MadeFile* made)
{
    std::uint64_t copied = 0;
    if (made)
        *made = {};
    std::string temp;
    FileHandle out(OpenUnnamed(src.St.st_mode & 0777));
    if (out.Valid()) {
        // The unnamed file gets a name of ours only when whole: a crash before that leaves nothing.
        if (int e = CopyData(src, out.Get(), copied))
            return DataFailure(e);
        KeepAttributes(out.Get(), src.St, true);
        return NameReplacing(src, out, name, copied, made);
    } else {
        if (unnamed_ >= 0 && ProcFdUsable())  // unnamed files work here, yet this one failed
            return Fail(StepTemporary, -out.Get());
        out = FileHandle(CreateTemporary(temp));
        if (!out.Valid())
            return Fail(StepTemporary, -out.Get());
        if (int e = CopyData(src, out.Get(), copied)) {
            out.Close();
            unlinkat(dirFd_, temp.c_str(), 0);
            return DataFailure(e);
        }
        KeepAttributes(out.Get(), src.St, false);
    }
    if (renameat(dirFd_, temp.c_str(), dirFd_, name.c_str()) != 0) {
        const CopyResult r = Fail(StepPublish, errno);
        out.Close();
        unlinkat(dirFd_, temp.c_str(), 0);
        return r;
    }
    Describe(out.Get(), src, name, made);
    return Result(CopyStatus::Copied, 0, copied);
}

Leftovers OutputFolder::RemoveLeftovers()
{
    return IsOpen() ? platform::RemoveLeftovers(dirFd_, journal_) : Leftovers{};
}

Leftovers OutputFolder::RemoveLeftovers(const std::vector<std::string>& listed)
{
    return IsOpen() ? platform::RemoveLeftovers(dirFd_, journal_, &listed) : Leftovers{};
}

int OutputFolder::Flush()
{
    if (!IsOpen())
        return 0;
    int error = 0;
    if (syncfs(dirFd_) != 0)
        error = errno;
    if (medium_.Fuse) {
        // A FUSE file system writes through its program to a device or an image, whose own file
        // system holds the data: syncfs on the mount does not reach it, sync does.
        if (fsync(dirFd_) != 0 && errno != EINVAL && errno != ENOSYS && errno != EROFS && !error)
            error = errno;
        sync();
    }
    return error;
}

CopyResult CopyFile(const std::string& source, const std::string& target, bool failIfExists)
{
    if (HasNul(target) || target.empty() || target.back() == '/')
        return Result(CopyStatus::NameNotAllowed, EINVAL);
    const std::size_t slash = target.rfind('/');
    OutputFolder folder(slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1));
    if (!folder.IsOpen())
        return folder.OpenFailure();
    return folder.Copy(source, slash == std::string::npos ? target : target.substr(slash + 1), failIfExists);
}

}  // namespace sortena::platform
