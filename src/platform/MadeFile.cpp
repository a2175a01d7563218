/*
 * Takes down what stat and a content hash tell of a copy, and later decides from the same facts
 * whether a file is still that copy. RulesFor turns the medium into the comparisons that hold
 * there; TakeStat records under those rules and LooksAsMade compares under them, so both need the
 * same rules. StillAsMade adds the content hash, read again by positioned reads that leave the
 * file's offset alone. Every doubt, such as a short read or a missing hash, answers false.
 */
#include "platform/MadeFile.h"

#include "platform/FileHandle.h"
#include "platform/Medium.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena::platform {

std::int64_t TimeNs(const struct timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

namespace {

bool ReadAt(int fd, char* data, std::size_t size, std::uint64_t offset)
{
    // pread may return less than asked, so the loop goes on behind what came; the end of the file
    // before size bytes counts as failure, which is how a file that shrank is noticed.
    while (size > 0) {
        const ssize_t n = pread(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The pieces a sampled hash reads: the whole file when it is at most three samples long.
template <class Each>
bool ForEachSample(std::uint64_t size, Each&& each)
{
    if (size <= 3 * SampleBytes)
        return each(0, size);
    // For 1,000,000 bytes the samples start at 0, 467232 and 934464. Just above the limit of
    // 196608 bytes they still do not overlap.
    return each(0, SampleBytes) && each(size / 2 - SampleBytes / 2, SampleBytes) && each(size - SampleBytes, SampleBytes);
}

char* Buffer()
{
    // One buffer per thread, so hashing on several threads needs no lock; a second call on the
    // same thread returns the same memory.
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer)
        buffer = std::make_unique_for_overwrite<char[]>(SampleBytes);
    return buffer.get();
}

bool HashRange(int fd, std::uint64_t offset, std::uint64_t length, ContentHash& hash)
{
    char* buffer = Buffer();
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min(length, SampleBytes));
        if (!ReadAt(fd, buffer, want, offset))
            return false;
        hash.Add(buffer, want);
        offset += want;
        length -= want;
    }
    return true;
}

}  // namespace

bool SampleHash(int fd, std::uint64_t size, std::uint64_t& hash)
{
    // All samples feed one hash in file order, without their offsets, so a file of up to three
    // samples gets the same digest as with HashKind::Whole.
    ContentHash h;
    if (!ForEachSample(size, [&](std::uint64_t at, std::uint64_t n) { return HashRange(fd, at, n, h); }))
        return false;
    hash = h.Digest();
    return true;
}

bool HashOfFile(int fd, std::uint64_t size, HashKind kind, std::uint64_t& hash)
{
    if (kind == HashKind::Sampled)
        return SampleHash(fd, size, hash);
    if (kind != HashKind::Whole)
        return false;
    ContentHash h;
    if (!HashRange(fd, 0, size, h))
        return false;
    hash = h.Digest();
    return true;
}

IdentityRules RulesFor(const MediumInfo& medium)
{
    IdentityRules rules;
    const bool fat = medium.Family == FsFamily::Fat || medium.Family == FsFamily::ExFat;
    rules.Device = !medium.Removable;
    rules.Inode = !fat;
    rules.Ctime = !fat && !medium.Fuse;
    rules.TimeSlackNs = fat ? std::int64_t(2) * 1000000000 : 0;
    return rules;
}

void TakeStat(const struct stat& st, const IdentityRules& rules, MadeFile& made)
{
    // Hash, Kind and Known stay as they were; until Kind is set, LooksAsMade refuses the record.
    made.Id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    made.Size = static_cast<std::uint64_t>(st.st_size);
    made.MtimeNs = TimeNs(st.st_mtim);
    made.CtimeNs = rules.Ctime ? TimeNs(st.st_ctim) : 0;
}

void KeepTimesOverRename(int dirFd, const char* name, const struct stat& before)
{
    struct stat now;
    // A different size means the name may hold another file by now, whose times are left alone.
    if (fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(now.st_mode) || now.st_size != before.st_size ||
        TimeNs(now.st_mtim) == TimeNs(before.st_mtim))
        return;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    (void)utimensat(dirFd, name, times, AT_SYMLINK_NOFOLLOW);
}

bool StillAsMade(int fd, const struct stat& st, const MadeFile& made, const IdentityRules& rules)
{
    std::uint64_t hash = 0;
    // The cheap stat test comes first, so content is read only for a file whose size already
    // equals made.Size.
    return LooksAsMade(st, made, rules) && HashOfFile(fd, made.Size, made.Kind, hash) && hash == made.Hash;
}

bool LooksAsMade(const struct stat& st, const MadeFile& made, const IdentityRules& rules)
{
    if (made.Kind == HashKind::None)
        return false;
    const std::int64_t mtime = TimeNs(st.st_mtim);
    // With two seconds of slack, a time recorded as 10.9 s and read back as 10.0 s is 0.9 s apart
    // and passes; without slack it must match exactly.
    const std::int64_t apart = mtime > made.MtimeNs ? mtime - made.MtimeNs : made.MtimeNs - mtime;
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != made.Size || apart > rules.TimeSlackNs)
        return false;
    if (rules.Device && static_cast<std::uint64_t>(st.st_dev) != made.Id.Dev)
        return false;
    if (rules.Inode && static_cast<std::uint64_t>(st.st_ino) != made.Id.Ino)
        return false;
    // Recorded where the medium keeps it: a file rewritten with its time put back has a new one.
    return !(rules.Ctime && made.CtimeNs != 0 && TimeNs(st.st_ctim) != made.CtimeNs);
}

bool IsPrefixOf(int fd, std::uint64_t size, int sourceFd)
{
    // Needs its own buffer, since Buffer() would hand out the one that holds the other file's
    // bytes.
    thread_local std::unique_ptr<char[]> theirs;
    if (!theirs)
        theirs = std::make_unique_for_overwrite<char[]>(SampleBytes);
    char* mine = Buffer();
    auto same = [&](std::uint64_t at, std::uint64_t n) {
        for (std::uint64_t done = 0; done < n;) {
            const std::size_t piece = static_cast<std::size_t>(std::min(n - done, SampleBytes));
            if (!ReadAt(fd, mine, piece, at + done) || !ReadAt(sourceFd, theirs.get(), piece, at + done) ||
                std::memcmp(mine, theirs.get(), piece) != 0)
                return false;
            done += piece;
        }
        return true;
    };
    if (size <= 2 * SampleBytes)
        return size == 0 || same(0, size);
    return same(0, SampleBytes) && same(size - SampleBytes, SampleBytes);
}

int OpenFolderWithoutLinks(const char* path)
{
    if (!path || path[0] != '/') {
        errno = EINVAL;
        return -1;
    }
    FileHandle at(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::string_view rest(path); at.Valid();) {
        while (rest.starts_with('/'))
            rest.remove_prefix(1);
        if (rest.empty())
            return at.Release();
        const std::size_t slash = rest.find('/');
        const std::string part(rest.substr(0, slash));
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash);
        if (part == "..") {
            errno = EINVAL;
            return -1;
        }
        // Each folder is opened relative to the one held open before it, so O_NOFOLLOW covers
        // every part of the path, not just the last. The assignment closes the parent only after
        // openat has used it; a failed open leaves the handle invalid and ends the loop.
        at = FileHandle(openat(at.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return -1;
}

}  // namespace sortena::platform
