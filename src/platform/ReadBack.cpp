#include "platform/ReadBack.h"

#include "platform/FatDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>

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

// Opens the regular file at path and, unless the final flush did it, writes it out.
int OpenFlushed(const std::string& path, bool flushed, int& error)
{
    error = 0;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0)
        error = errno ? errno : EIO;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    if (error) {
        close(fd);
        return -1;
    }
    // fsync on a read-only descriptor still writes the file out; EINVAL is a file system that
    // has nothing to write (some FUSE programs), which is no failure.
    if (!flushed && fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        error = errno;
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

ReadBack::ReadBack(std::string volumeSource, bool flushed) : volumeSource_(std::move(volumeSource)), flushed_(flushed) {}

ReadBack::~ReadBack() = default;

ReadBackResult ReadBack::File(const std::string& path)
{
    return Through(path, false);
}

ReadBackResult ReadBack::Copy(const WrittenCopy& copy)
{
    if (!volumeSource_.empty()) {
        std::call_once(deviceOpened_, [&] {
            device_ = FatVolume::Open(volumeSource_);
            deviceWorks_ = device_ != nullptr;
        });
    }
    if (!copy.Whole || copy.VolumeFolder.empty() || !deviceWorks_)
        return File(copy.Path);
    if (!flushed_) {
        int error = 0;
        const int fd = OpenFlushed(copy.Path, false, error);
        if (fd < 0)
            return Failed(error, -1);
        close(fd);
    }
    RunHook(copy.Path);
    // Where the copy's entry is found on the device with the size written and its bytes are read
    // whole, they are what a device that reads the stick gets, the same or not. Anything unclear (an
    // entry not found, a chain that does not add up, another size, a read that failed) is left to
    // the read through the file system.
    if (const std::optional<FatFile> file = device_->Locate(copy.VolumeFolder, copy.Name); file && file->Size == copy.Size) {
        ContentHash hash;
        const int e = device_->Read(*file, [&](const char* data, std::size_t size) { hash.Add(data, size); });
        if (e == 0) {
            ReadBackResult result;
            result.Read = true;
            result.Size = file->Size;
            result.Hash = hash.Digest();
            result.FromDevice = true;
            return result;
        }
        if (e == EINVAL)  // the device's file system takes no direct reads after all
            deviceWorks_ = false;
    }
    return Through(copy.Path, true);
}

ReadBackResult ReadBack::Through(const std::string& path, bool hooked)
{
    int error = 0;
    const int fd = OpenFlushed(path, flushed_ || hooked, error);
    if (fd < 0)
        return Failed(error, -1);
    if (!hooked)
        RunHook(path);
    if (!volumeSource_.empty())
        std::call_once(volumeDropped_, [&] { DropVolume(volumeSource_); });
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

std::vector<ReadBackResult> ReadBackCopies(ReadBack& readBack, const std::vector<WrittenCopy>& copies, unsigned readers)
{
    std::vector<ReadBackResult> results(copies.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k; (k = next++) < copies.size();)
            results[k] = readBack.Copy(copies[k]);
    };
    std::vector<std::thread> helpers;
    const std::size_t count = std::min<std::size_t>(std::max(1u, readers), copies.size());
    for (std::size_t t = 1; t < count; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return results;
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
