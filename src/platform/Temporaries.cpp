/*
 * Tells a running copy's files from a killed run's by an exclusive flock, which the kernel drops
 * when its holder ends. CreateLocked takes the lock on a new file and OpenUnheld tries for it;
 * both then check that the name still leads to the file they locked. RemoveLeftovers goes through
 * the names, has the journal recover from those ending in JournalSuffix, unlinks, and turns last
 * to the state folder. The descriptor from CreateLocked carries the lock, so it must stay open
 * while the file is in use.
 */
#include "platform/Temporaries.h"

#include "platform/CopyJournal.h"
#include "platform/FileHandle.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena::platform {

namespace {

// An inode number is unique only within its device, so both are compared.
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool IsTemporaryName(std::string_view name)
{
    if (!name.starts_with(TemporaryPrefix))
        return false;
    name.remove_prefix(TemporaryPrefix.size());
    // After the prefix, "Ab3xY9.journal" has 6 + 8 = 14 characters and is cut to "Ab3xY9"; at
    // another length the suffix stays and the test below fails.
    if (name.size() == RandomPartLength + JournalSuffix.size() && name.ends_with(JournalSuffix))
        name.remove_suffix(JournalSuffix.size());
    // isalnum is undefined for negative values, which the bytes of a UTF-8 name can be, hence the
    // cast.
    return name.size() == RandomPartLength &&
           std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string RandomPart()
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded once per thread; threads share no generator and need no lock.
    thread_local std::mt19937_64 gen(std::random_device{}() ^
                                     static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                     (static_cast<std::uint64_t>(getpid()) << 32));
    std::string part(RandomPartLength, 'A');
    for (char& c : part)
        c = Letters[gen() % (sizeof Letters - 1)];
    return part;
}

std::string TemporaryName()
{
    return std::string(TemporaryPrefix) + RandomPart();
}

// A run cleaning up leftovers that looked between our create and our lock could have removed the
// name, so the name must lead to the file locked.
int CreateLocked(int dirFd, std::string_view prefix, std::string_view suffix, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = std::string(prefix) + RandomPart() + std::string(suffix);
        // With O_EXCL a name already taken, even by a symbolic link, gives EEXIST, and another is
        // drawn.
        const int fd = openat(dirFd, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -errno;
        }
        struct stat mine;
        struct stat named;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 &&
            fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(mine, named))
            return fd;
        close(fd);
    }
    return -EEXIST;
}

int OpenUnheld(int dirFd, const std::string& name)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO's.
    FileHandle fd(openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat mine;
    struct stat named;
    // The name is looked up only once the lock is held: before that, a holder could still rename
    // or remove the file.
    if (!fd.Valid() || fstat(fd.Get(), &mine) != 0 || !S_ISREG(mine.st_mode) || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 ||
        fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(mine, named))
        return -1;
    return fd.Release();
}

std::vector<std::string> NamesIn(int dirFd, bool (*wanted)(std::string_view))
{
    std::vector<std::string> names;
    // Opened anew because closedir closes its descriptor, while dirFd stays open for the caller.
    const int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return names;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return names;
    }
    while (const dirent* e = readdir(dir)) {
        if (wanted(e->d_name))
            names.emplace_back(e->d_name);
    }
    closedir(dir);
    return names;
}

std::vector<std::string> OurNamesIn(int dirFd)
{
    return NamesIn(dirFd, [](std::string_view name) { return name.starts_with(TemporaryPrefix); });
}

Leftovers RemoveLeftovers(int dirFd, CopyJournal& journal, const std::vector<std::string>* listed)
{
    Leftovers done;
    if (dirFd < 0)
        return done;
    // Each one is closed before it is removed: a FUSE program keeps an open file that is removed
    // under a hidden name instead. A journal that is not this folder's and its medium's is left.
    for (const std::string& name : listed ? *listed : NamesIn(dirFd, IsTemporaryName)) {
        // The names in listed may have been chosen by prefix alone, so the full pattern is tested
        // here.
        if (!IsTemporaryName(name) || journal.IsOwn(dirFd, name))
            continue;
        const int fd = OpenUnheld(dirFd, name);
        if (fd < 0)
            continue;
        // Stays true for a plain temporary, which is removed without asking the journal.
        bool mine = true;
        if (name.ends_with(JournalSuffix))
            journal.RecoverFrom(fd, false, mine, done);
        close(fd);
        if (mine && unlinkat(dirFd, name.c_str(), 0) == 0)
            ++done.Removed;
    }
    journal.RecoverFromStateFolder(done);
    return done;
}

}  // namespace sortena::platform
