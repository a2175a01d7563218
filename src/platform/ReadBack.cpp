#include "platform/ReadBack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

namespace sortena::platform {

namespace {

constexpr std::size_t BufferBytes = 128 << 10;

std::mutex hookLock;
std::function<void(const std::string&)> beforeReadBack;

void RunHook(const std::string& path)
{
    std::function<void(const std::string&)> hook;
    {
        const std::lock_guard<std::mutex> lock(hookLock);
        hook = beforeReadBack;
    }
    if (hook)
        hook(path);
}

// The volume's device or image: written out, then its cached pages dropped, so the FUSE program
// reads the medium again. A source that cannot be opened is left alone: the read then still goes
// past the file's own cache.
void DropVolume(const std::string& source)
{
    const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat st;
    if (fstat(fd, &st) == 0 && (S_ISBLK(st.st_mode) || S_ISREG(st.st_mode))) {
        fsync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    }
    close(fd);
}

ReadBackResult Failed(int error, int fd)
{
    if (fd >= 0)
        close(fd);
    ReadBackResult result;
    result.Error = error ? error : EIO;
    return result;
}

}  // namespace

ReadBack::ReadBack(std::string volumeSource, bool flushed) : volumeSource_(std::move(volumeSource)), flushed_(flushed) {}

ReadBackResult ReadBack::File(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Failed(errno, -1);
    struct stat st;
    if (fstat(fd, &st) != 0)
        return Failed(errno, fd);
    if (!S_ISREG(st.st_mode))
        return Failed(EINVAL, fd);
    // fsync on a read-only descriptor still writes the file out; EINVAL is a file system that
    // has nothing to write (some FUSE programs), which is no failure.
    if (!flushed_ && fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return Failed(errno, fd);
    RunHook(path);
    if (!volumeSource_.empty() && !volumeDropped_) {
        DropVolume(volumeSource_);
        volumeDropped_ = true;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    ReadBackResult result;
    ContentHash hash;
    const std::unique_ptr<char[]> buffer(new char[BufferBytes]);
    for (;;) {
        const ssize_t n = read(fd, buffer.get(), BufferBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Failed(errno, fd);
        if (n == 0)
            break;
        hash.Add(buffer.get(), static_cast<std::size_t>(n));
        result.Size += static_cast<std::uint64_t>(n);
    }
    // What was read is not kept either: a run's read-back would otherwise fill the cache.
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
    result.Read = true;
    result.Hash = hash.Digest();
    return result;
}

ReadBackResult ReadBackPastCache(const std::string& path, const std::string& volumeSource)
{
    return ReadBack(volumeSource).File(path);
}

namespace testing {

void SetBeforeReadBack(std::function<void(const std::string& path)> hook)
{
    const std::lock_guard<std::mutex> lock(hookLock);
    beforeReadBack = std::move(hook);
}

}  // namespace testing

}  // namespace sortena::platform
