#include "FileCopy.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena::platform {

namespace {

constexpr std::size_t CopyChunk = std::size_t(1) << 30;      // copy_file_range per call
constexpr std::size_t BufferSize = std::size_t(256) << 10;   // read/write fallback

class FileHandle {
public:
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    ~FileHandle()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0)
                close(fd_);
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

private:
    int fd_;
};

CopyResult Fail(CopyStatus status, int error)
{
    CopyResult r;
    r.Status = status;
    r.Error = error;
    return r;
}

CopyStatus SourceStatus(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return CopyStatus::SourceMissing;
    case EACCES:
    case EPERM: return CopyStatus::NoPermission;
    case ENXIO:  // a socket, or a device without its driver
    case ENODEV: return CopyStatus::NotRegular;
    default: return CopyStatus::Other;
    }
}

CopyStatus TargetStatus(int error)
{
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR: return CopyStatus::TargetExists;
    case ENOENT:
    case ENOTDIR: return CopyStatus::TargetDirMissing;
    case EACCES:
    case EPERM:
    case EROFS: return CopyStatus::NoPermission;
    case ENOSPC:
    case EDQUOT: return CopyStatus::DiskFull;
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL: return CopyStatus::NameNotAllowed;
    default: return CopyStatus::Other;
    }
}

CopyStatus DataStatus(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return CopyStatus::DiskFull;
    default: return CopyStatus::Other;
    }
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

// Copies from the current offsets to the end of the source; 0, or the errno that stopped it.
int ReadWriteCopy(int in, int out, std::uint64_t& copied)
{
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer)
        buffer = std::make_unique<char[]>(BufferSize);
    for (;;) {
        ssize_t n = read(in, buffer.get(), BufferSize);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (!WriteAll(out, buffer.get(), static_cast<std::size_t>(n)))
            return errno;
        copied += static_cast<std::uint64_t>(n);
    }
}

// Where cloning failed last: a run copies many files between the same two file systems, and
// copy_file_range still shares blocks where it can, so the clone is not tried again there.
struct CloneMiss {
    dev_t Source = 0;
    std::string TargetDir;
};
thread_local CloneMiss lastCloneMiss;

// Copies the whole source into the empty target; 0, or the errno that stopped it.
int CopyData(int in, int out, const struct stat& st, const std::string& targetDir, std::uint64_t& copied)
{
    copied = 0;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size == 0)  // empty, or a file such as those in /proc that reports no size: read it
        return ReadWriteCopy(in, out, copied);
    if (lastCloneMiss.Source != st.st_dev || lastCloneMiss.TargetDir != targetDir) {
        if (ioctl(out, FICLONE, in) == 0) {  // shares the blocks where the file system can
            copied = size;
            return 0;
        }
        lastCloneMiss.Source = st.st_dev;
        lastCloneMiss.TargetDir = targetDir;
    }
    if (size >= (std::uint64_t(1) << 20))
        (void)posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    while (copied < size) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - copied, CopyChunk));
        ssize_t n = copy_file_range(in, nullptr, out, nullptr, want, 0);
        if (n > 0) {
            copied += static_cast<std::uint64_t>(n);
            continue;
        }
        if (n == 0) {
            if (copied == 0)  // the size was not the content's (a /proc or /sys file)
                return ReadWriteCopy(in, out, copied);
            return 0;  // the file got shorter while we copied it
        }
        if (errno == EINTR)
            continue;
        if (copied == 0 && (errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS ||
                            errno == EBADF || errno == EPERM))
            return ReadWriteCopy(in, out, copied);
        return errno;
    }
    return 0;
}

void CopyAttributes(int out, const struct stat& st)
{
    // Best effort: some file systems (FAT on a music player's card) take no permission bits, and
    // the copy is no less a copy for that. Set-id bits are not carried over.
    (void)fchmod(out, st.st_mode & 0777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)futimens(out, times);
}

bool ProcFdUsable()
{
    static const bool usable = access("/proc/self/fd", X_OK) == 0;
    return usable;
}

// Gives the unnamed file its name; fails with EEXIST when the name is taken. Linking the open file
// itself needs a capability most users lack; the way through /proc works for everyone, but costs a
// path walk, so the direct way is kept for as long as it works.
int LinkUnnamed(int fd, const std::string& target)
{
    static std::atomic<int> direct{0};  // 0 not known yet, 1 works, -1 refused
    if (direct.load() >= 0) {
        if (linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0) {
            direct = 1;
            return 0;
        }
        if (errno != ENOENT && errno != EPERM)
            return errno;
    }
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, procPath, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    if (direct.load() == 0)
        direct = -1;
    return 0;
}

bool HasNul(const std::string& s)
{
    return s.find('\0') != std::string::npos;
}

}  // namespace

namespace {

struct OpenedSource {
    FileHandle Fd;
    struct stat St {};
};

// Looking first keeps a device from being opened at all (opening some has effects); the fstat after
// the open closes the gap in which the path could have been swapped.
CopyResult OpenSource(const std::string& source, OpenedSource& src)
{
    CopyResult r;
    r.Status = CopyStatus::Copied;
    if (HasNul(source))
        return Fail(CopyStatus::SourceMissing, EINVAL);
    if (stat(source.c_str(), &src.St) != 0)
        return Fail(SourceStatus(errno), errno);
    if (!S_ISREG(src.St.st_mode))
        return Fail(CopyStatus::NotRegular, 0);
    src.Fd = FileHandle(open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!src.Fd.Valid())
        return Fail(SourceStatus(errno), errno);
    if (fstat(src.Fd.Get(), &src.St) != 0)
        return Fail(CopyStatus::Other, errno);
    if (!S_ISREG(src.St.st_mode))
        return Fail(CopyStatus::NotRegular, 0);
    return r;
}

// The folder part of the target with its slash, "." when there is none; empty for a bad target.
std::string TargetDir(const std::string& target)
{
    if (HasNul(target) || target.empty() || target.back() == '/')
        return {};
    const std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
}

CopyResult Copied(std::uint64_t bytes)
{
    CopyResult ok;
    ok.Status = CopyStatus::Copied;
    ok.Bytes = bytes;
    return ok;
}

CopyResult CopyViaTemporaryName(OpenedSource& src, const std::string& dir, const std::string& target,
                                bool failIfExists)
{
    std::string temp = dir + (dir.back() == '/' ? "" : "/") + ".sortena-XXXXXX";
    FileHandle out(mkostemp(temp.data(), O_CLOEXEC));
    if (!out.Valid())
        return Fail(TargetStatus(errno), errno);
    auto failRemoving = [&](CopyStatus status, int e) {
        unlink(temp.c_str());
        return Fail(status, e);
    };
    std::uint64_t copied = 0;
    if (int e = CopyData(src.Fd.Get(), out.Get(), src.St, dir, copied))
        return failRemoving(DataStatus(e), e);
    CopyAttributes(out.Get(), src.St);
    if (failIfExists) {
        if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL)
                return failRemoving(TargetStatus(errno), errno);
            // No RENAME_NOREPLACE here: a hard link refuses a taken name just as well.
            if (linkat(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), 0) != 0)
                return failRemoving(TargetStatus(errno), errno);
            unlink(temp.c_str());
        }
    } else if (rename(temp.c_str(), target.c_str()) != 0) {
        return failRemoving(TargetStatus(errno), errno);
    }
    return Copied(copied);
}

// The one way through a copy; the way by a temporary name alone is kept reachable for its tests.
CopyResult CopyFileBy(const std::string& source, const std::string& target, bool failIfExists, bool mayUseUnnamed)
{
    const std::string dir = TargetDir(target);
    if (dir.empty())
        return Fail(CopyStatus::NameNotAllowed, EINVAL);
    OpenedSource src;
    if (CopyResult r = OpenSource(source, src); !r.Ok())
        return r;
    if (!mayUseUnnamed)
        return CopyViaTemporaryName(src, dir, target, failIfExists);
    // A target already there would only be found after the whole file was copied. The link below
    // stays the guard; this look saves the copy in the common case of a rerun into a full folder.
    if (failIfExists && PathExists(target))
        return Fail(CopyStatus::TargetExists, EEXIST);

    // With the guard on, an unnamed file is made and linked in when complete: the link fails if the
    // name is taken, so nothing is ever replaced, and a crash leaves nothing behind. Otherwise (or
    // where the file system has no unnamed files) a hidden temporary name is used.
    if (failIfExists && ProcFdUsable()) {
        FileHandle out(open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (out.Valid()) {
            std::uint64_t copied = 0;
            if (int e = CopyData(src.Fd.Get(), out.Get(), src.St, dir, copied))
                return Fail(DataStatus(e), e);
            CopyAttributes(out.Get(), src.St);
            if (int e = LinkUnnamed(out.Get(), target))
                return Fail(TargetStatus(e), e);
            return Copied(copied);
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Fail(TargetStatus(errno), errno);
    }
    return CopyViaTemporaryName(src, dir, target, failIfExists);
}

}  // namespace

CopyResult CopyFile(const std::string& source, const std::string& target, bool failIfExists)
{
    return CopyFileBy(source, target, failIfExists, true);
}

namespace detail {

CopyResult CopyFileViaTemporaryName(const std::string& source, const std::string& target, bool failIfExists)
{
    return CopyFileBy(source, target, failIfExists, false);
}

}  // namespace detail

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
