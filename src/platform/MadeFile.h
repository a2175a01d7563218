// What a copy is known again by: the facts a run records of each file it made, and the one test of
// whether a file is still that copy. Clean-up, undo, an update and a read-back all ask here, so that
// none of them ever takes a user's file for one of ours.
#pragma once

#include "platform/ContentHash.h"
#include "platform/FileId.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

struct stat;

namespace sortena::platform {

struct MediumInfo;

// How a copy's content hash was taken.
enum class HashKind : std::uint8_t {
    None = 0,     // not known (a copy recorded by an older journal)
    Whole = 1,    // every byte, hashed as it was written
    Sampled = 2,  // the first, middle and last SampleBytes, where the kernel copied the data
};

// Each sample of a sampled hash; a file of at most three samples is hashed whole either way, so the
// two kinds agree on it.
inline constexpr std::uint64_t SampleBytes = std::uint64_t(64) << 10;

// A copy as the run left it.
struct MadeFile {
    FileId Id;
    std::uint64_t Size = 0;
    std::int64_t MtimeNs = 0;
    std::int64_t CtimeNs = 0;  // its status-change time, which no user can set back; 0 where not kept
    std::uint64_t Hash = 0;    // xxHash (XXH3, 64 bits) of its content, as Kind says
    HashKind Kind = HashKind::None;
    bool Known = false;  // Id, Size and the times were told by the open file (not so on FUSE)
};

// The sampled hash of the first size bytes of the open file, read at their offsets (the file's own
// offset is left as it is); false when they cannot all be read.
bool SampleHash(int fd, std::uint64_t size, std::uint64_t& hash);
// The hash of the open file's first size bytes, of the given kind.
bool HashOfFile(int fd, std::uint64_t size, HashKind kind, std::uint64_t& hash);

// How far a medium lets a copy be told from another file by what stat says of it. A stick put back,
// or a FUSE mount made again, has another device number; FAT and exFAT make up inode numbers at
// each mount, keep times to two seconds (finer only in memory until mounted again) and have no
// status-change time; a FUSE program reports the times it likes.
struct IdentityRules {
    bool Device = true;
    bool Inode = true;
    bool Ctime = true;
    std::int64_t TimeSlackNs = 0;
};
IdentityRules RulesFor(const MediumInfo& medium);

// Size, times and identity from what stat told; ctime only where the rules keep it.
void TakeStat(const struct stat& st, const IdentityRules& rules, MadeFile& made);
// A file's time as nanoseconds since the epoch, as the journals record times.
std::int64_t TimeNs(const struct timespec& t);

// After a rename that gave dirFd's file name a new modification time, gives it back the times
// before had: fusefat stamps a renamed file with the time of the rename, and an update knows its
// copies again by their times. Best effort; nothing where the time did not change.
void KeepTimesOverRename(int dirFd, const char* name, const struct stat& before);

// True when what stat told st of a file is the copy as made: the same size, times and identity, its
// content not read. What an update knows its copies by, where reading every copy would cost it
// about as much as making them again; a recorded file without a hash is never taken for one.
bool LooksAsMade(const struct stat& st, const MadeFile& made, const IdentityRules& rules);

// True when the open file, which stat told st of, is still the copy as made: the same size, times,
// identity and content hash (read again, of the recorded kind). A record without a hash proves nothing.
bool StillAsMade(int fd, const struct stat& st, const MadeFile& made, const IdentityRules& rules);

// True when the first size bytes of the open file are the first bytes of the source: compared on the
// first and the last SampleBytes of what it holds. An empty file is a prefix of every source.
bool IsPrefixOf(int fd, std::uint64_t size, int sourceFd);

// Opens the folder by its full path without following a symbolic link on the way: -1 with errno
// ELOOP (or ENOTDIR) where one of its folders became a link.
int OpenFolderWithoutLinks(const char* path);

}  // namespace sortena::platform
