/*
 * Reorders directory entries by renaming files out into a temporary folder and back again, and
 * picks up such a move when it was cut short. PutInOrder chooses which files must move and
 * MoveThrough moves them; FinishOrder later finds remaining folders by their name and empties
 * them. Both sides open the folder through OpenOrderFolder, whose lock keeps a recovery out of a
 * folder in use, and rename through MoveChecked, which reports a taken name instead of replacing
 * its file.
 */
#include "platform/EntryReorder.h"

#include "platform/FileHandle.h"
#include "platform/MadeFile.h"
#include "platform/Temporaries.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace sortena::platform {

namespace {

void Call(const OrderStepHook& hook)
{
    // Calling an empty std::function throws, and the hook is empty by default.
    if (hook)
        hook();
}

// Into a name nothing has: the medium is FAT or exFAT, which have no rename that refuses to replace.
int MoveChecked(int fromFd, const std::string& name, int toFd)
{
    struct stat there;
    if (fstatat(toFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    // Only ENOENT means the name is free. The check has to stay even with RENAME_NOREPLACE below,
    // because the plain renameat of the fallback replaces an existing file silently.
    if (errno != ENOENT)
        return errno;
    struct stat before;
    // Taken before the rename, as the old name is gone afterwards and KeepTimesOverRename needs
    // it. A source that has vanished gives ENOENT here, which MoveThrough passes over.
    if (fstatat(fromFd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (renameat2(fromFd, name.c_str(), toFd, name.c_str(), RENAME_NOREPLACE) != 0) {
        // These errors say that the flag or the call is not supported, so the plain rename is
        // tried; any other error is a real failure.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
        if (renameat(fromFd, name.c_str(), toFd, name.c_str()) != 0)
            return errno;
    }
    KeepTimesOverRename(toFd, name.c_str(), before);
    return 0;
}

void Flush(int dirFd)
{
    fsync(dirFd);
}

// Opens a folder of ours in dirFd and locks it, so that no FinishOrder empties it meanwhile. -1
// when it is not one, or another holds it.
int OpenOrderFolder(int dirFd, const std::string& name)
{
    FileHandle fd(openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat mine;
    struct stat named;
    // Between the open and the lock another process may have removed the folder, so the name must
    // still lead to the inode that was locked. LOCK_NB makes a held folder fail at once instead of
    // waiting.
    if (!fd.Valid() || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 || fstat(fd.Get(), &mine) != 0 ||
        fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || mine.st_ino != named.st_ino ||
        mine.st_dev != named.st_dev)
        return -1;
    // The lock lives as long as this descriptor, so the caller holds both until it closes it.
    return fd.Release();
}

}  // namespace

bool IsOrderFolderName(std::string_view name)
{
    if (!name.ends_with(OrderFolderSuffix))
        return false;
    name.remove_suffix(OrderFolderSuffix.size());
    return IsTemporaryName(name) && !name.ends_with(JournalSuffix);
}

bool KeepsEntryOrder(const MediumInfo& medium)
{
    return medium.Family == FsFamily::Fat || medium.Family == FsFamily::ExFat;
}

bool ShowsEntryOrderNow(const MediumInfo& medium)
{
    return KeepsEntryOrder(medium) && !(medium.Family == FsFamily::ExFat && medium.Fuse);
}

std::vector<std::string> EntryNames(int dirFd)
{
    return NamesIn(dirFd, [](std::string_view name) { return name != "." && name != ".."; });
}

// Names that are not wanted are skipped, and the ranks of the rest must not fall. With wanted a,
// b, c, the entries b, x, a give ranks 1 and 0, hence false; no wanted entry at all gives true.
bool InWantedOrder(const std::vector<std::string>& entries, const std::vector<std::string>& wanted)
{
    std::unordered_map<std::string_view, std::size_t> rank;
    rank.reserve(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i)
        rank.emplace(wanted[i], i);
    std::size_t last = 0;
    bool first = true;
    for (const std::string& e : entries) {
        const auto it = rank.find(e);
        if (it == rank.end())
            continue;
        if (!first && it->second < last)
            return false;
        last = it->second;
        first = false;
    }
    return true;
}

namespace {

// Moves the files into a new folder of ours and back in this order; their entries are free while
// they are out, and each takes the first free one back.
void MoveThrough(int dirFd, const std::vector<std::string>& moving, const OrderStepHook& beforeStep,
                 OrderResult& result)
{
    std::string name;
    FileHandle sub;
    for (int attempt = 0; attempt < 100 && !sub.Valid(); ++attempt) {
        name = TemporaryName() + std::string(OrderFolderSuffix);
        Call(beforeStep);
        if (mkdirat(dirFd, name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            result.Error = errno;
            return;
        }
        // When a FinishOrder elsewhere locked or removed the new folder first, this is not valid
        // and the loop tries another name.
        sub = FileHandle(OpenOrderFolder(dirFd, name));
    }
    if (!sub.Valid()) {
        result.Error = EEXIST;
        return;
    }
    result.Reordered = true;

    std::vector<std::string> out;
    out.reserve(moving.size());
    for (const std::string& m : moving) {
        Call(beforeStep);
        if (const int e = MoveChecked(dirFd, m, sub.Get())) {
            // A file deleted since the folder was listed is no error. Any other failure stops the
            // moves out, but the files already out are still brought back below.
            if (e != ENOENT) {
                result.Error = e;
                break;
            }
        } else {
            out.push_back(m);
        }
    }
    Flush(sub.Get());
    std::size_t back = 0;
    for (const std::string& m : out) {
        Call(beforeStep);
        if (const int e = MoveChecked(sub.Get(), m, dirFd)) {
            // The first error is kept, and the loop goes on so that one stuck file does not hold
            // back the others.
            if (!result.Error)
                result.Error = e;
        } else {
            ++back;
        }
    }
    result.Moved += back;
    Flush(dirFd);
    // With a file still inside, the folder stays for a later FinishOrder.
    if (back == out.size()) {
        sub.Close();
        Call(beforeStep);
        if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0)
            Flush(dirFd);
    }
    if (result.Error)
        result.Left = name;
}

}  // namespace

OrderResult PutInOrder(int dirFd, const std::vector<std::string>& wanted, bool shown, const OrderStepHook& beforeStep)
{
    OrderResult result;
    const std::vector<std::string> entries = EntryNames(dirFd);
    const std::unordered_set<std::string_view> present(entries.begin(), entries.end());
    std::vector<std::string> moving;
    for (const std::string& w : wanted) {
        struct stat st;
        // Symbolic links and folders are not followed or moved: only regular files pass.
        if (IsPlainName(w) && present.contains(w) && fstatat(dirFd, w.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            moving.push_back(w);
    }
    if (moving.empty())
        return result;
    if (!shown) {
        MoveThrough(dirFd, moving, beforeStep, result);
        return result;
    }

    // The files as readdir has them; those before the first out of place stay.
    std::vector<std::string_view> now;
    const std::unordered_set<std::string_view> wantedHere(moving.begin(), moving.end());
    for (const std::string& e : entries) {
        if (wantedHere.contains(e))
            now.push_back(e);
    }
    // With a, b, c, d wanted and a, c, b, d on the medium, inPlace stops at 1, so b, c and d are
    // moved and a stays.
    std::size_t inPlace = 0;
    while (inPlace < now.size() && now[inPlace] == moving[inPlace])
        ++inPlace;
    if (inPlace == moving.size())
        return result;
    MoveThrough(dirFd, std::vector<std::string>(moving.begin() + static_cast<std::ptrdiff_t>(inPlace), moving.end()),
                beforeStep, result);
    // A free entry before one that stayed takes a file back out of place: then all of them go.
    if (!result.Error && inPlace > 0 && !InWantedOrder(EntryNames(dirFd), moving))
        MoveThrough(dirFd, moving, beforeStep, result);
    return result;
}

std::size_t FinishOrder(int dirFd, const OrderStepHook& beforeStep)
{
    std::size_t moved = 0;
    for (const std::string& name : NamesIn(dirFd, IsOrderFolderName)) {
        FileHandle sub(OpenOrderFolder(dirFd, name));
        if (!sub.Valid())
            continue;
        bool allBack = true;
        for (const std::string& file : EntryNames(sub.Get())) {
            Call(beforeStep);
            // A name taken in dirFd gives EEXIST: that file stays inside, the rest still move, and
            // allBack keeps the folder from being removed.
            if (MoveChecked(sub.Get(), file, dirFd) == 0)
                ++moved;
            else
                allBack = false;
        }
        Flush(dirFd);
        if (allBack) {
            sub.Close();
            Call(beforeStep);
            unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
        }
    }
    return moved;
}

}  // namespace sortena::platform
