// Copying files into one output folder the way the numbered copy needs it: content, permission bits
// and times; a copy appears under its name only when it is complete (where the medium allows it,
// else it is removed on failure and by the next run after a crash); with the overwrite guard on, a
// name that exists, or comes to exist while the copy runs, is never replaced.
#pragma once

#include "platform/CopyJournal.h"
#include "platform/FileHandle.h"
#include "platform/MadeFile.h"
#include "platform/Medium.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct stat;

namespace sortena::platform {

enum class CopyStatus {
    Copied,
    TargetExists,           // the guard is on and the target name is taken
    TargetIsFolder,         // a folder has the target name; it is never replaced
    SourceMissing,          // the source, or a folder on its path, does not exist
    NotRegular,             // the source is a folder, a FIFO, a device or a socket
    SourceUnreadable,       // reading the source is not allowed
    NoPermission,           // writing into the output folder is not allowed
    ReadOnlyMedium,         // the output folder's file system is mounted read-only
    DiskFull,               // no space, or the quota is used up
    FileTooLarge,           // the medium cannot hold a file this large (FAT: 4 GiB)
    NameNotAllowed,         // no file name at all (a separator in it, too long, ...)
    NameNotAllowedOnMedium, // a name this medium refuses (FAT and exFAT: " * : < > ? \ |, ...)
    NotSupported,           // the file system refused an operation the copy needs
    TargetDirMissing,       // the output folder does not exist
    WouldDestroySource,     // not copied: the target is the source of a later entry (set by the plan)
    ConversionFailed,       // the converter could not make the copy; Detail is its last line of error
    ConverterMissing,       // the copy needs a converter that is not installed
    SourceChanged,          // the source changed while it was copied: the copy was removed
    CopiedUntagged,         // copied as the source is, since its tags could not be written; Detail says why
    ReadBackDiffers,        // copied, but what the medium gave back is not what was written
    Other,                  // anything else; Error holds the errno
};

struct CopyResult {
    CopyResult() = default;
    // {status, error, bytes}, as the results are written everywhere.
    CopyResult(CopyStatus status, int error = 0, std::uint64_t bytes = 0) : Status(status), Error(error), Bytes(bytes) {}

    CopyStatus Status = CopyStatus::Other;
    int Error = 0;             // errno of the step that failed; 0 when copied
    std::uint64_t Bytes = 0;   // bytes written when copied
    std::string Detail;        // with ConversionFailed: what the converter said; with CopiedUntagged: why
    // The source as the copy opened it, before its bytes were read (for the run's journal); where
    // SourceSeen is false the copy did not tell.
    bool SourceSeen = false;
    std::uint64_t SourceSize = 0;
    std::int64_t SourceMtimeNs = 0;

    // The copy is there (tagged or not); a copy that read back wrong is not.
    bool Ok() const { return Status == CopyStatus::Copied || Status == CopyStatus::CopiedUntagged; }
};

// What a caller found when it looked a moment before the copy (a plan does), so that the copy need
// not look the same way again. A copy that meets something else all the same fails as it would have.
struct CopyHints {
    bool SourceRegular = false;  // the source was a regular file: it is opened at once, and the open
                                 // file tells what it is now
    bool TargetFree = false;     // nothing had the target's name: a guarded copy starts without a look
};

// How a guarded copy gets its name: the first of these the output folder's file system supports.
enum class PublishWay {
    Unnamed,          // an unnamed file (O_TMPFILE), linked to the name when whole
    NoReplaceRename,  // a named temporary, renamed with RENAME_NOREPLACE
    LinkThenUnlink,   // a named temporary, hard-linked to the name, then unlinked
    ExclusiveCreate,  // the target itself, created with O_EXCL, written, removed on failure
};

class OutputFolder;

// A copy made ahead into an unnamed file of an output folder (OutputFolder::MakeAhead), waiting for
// its name; or a copy whose final name was made ahead (OutputFolder::NameAhead), waiting to be filled
// (FillAhead) and ended (Publish). Dropped unpublished, it leaves nothing: a named one removes its
// file, where that is still the one it made.
class AheadCopy {
public:
    AheadCopy();
    ~AheadCopy();
    AheadCopy(const AheadCopy&) = delete;
    AheadCopy& operator=(const AheadCopy&) = delete;

private:
    friend class OutputFolder;
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// An output folder, held open for a run: its medium is looked at once, the way of publishing is
// decided once (at the first copy that needs it), and every copy goes by names relative to it.
class OutputFolder {
public:
    explicit OutputFolder(const std::string& dir);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    bool IsOpen() const { return dirFd_ >= 0; }
    int Fd() const { return dirFd_; }
    // Why the folder could not be opened: TargetDirMissing, NoPermission, ...
    CopyResult OpenFailure() const;
    const MediumInfo& Medium() const { return medium_; }
    FreeSpace Space() const;

    // Removes the temporaries of ours that no running copy holds (those of a run that was killed),
    // with the partial copies a killed run's journal names and that are provably its own.
    Leftovers RemoveLeftovers();
    // The same, with the folder's names of ours as OurNamesIn listed them a moment ago.
    Leftovers RemoveLeftovers(const std::vector<std::string>& listed);

    // Copies source into the folder as name. A symbolic link as the source copies what it points to.
    // With failIfExists the name is taken only if it is free when the copy is published; without it
    // an existing file of that name is replaced in one step by a complete copy. made, when given,
    // receives what the copy is once copied.
    CopyResult Copy(const std::string& source, std::string_view name, bool failIfExists,
                    const CopyHints& hints = {}, MadeFile* made = nullptr);

    // Whether copies may be made ahead, several at once on other threads, and named later one by one:
    // where the folder makes unnamed files (not on FAT or exFAT, which take the copies' names in the
    // order they are made, nor through FUSE, whose program serves one call at a time). Asked on the
    // publishing thread before the first MakeAhead.
    bool MakesAhead();
    // Copies source into an unnamed file, on any thread, once MakesAhead said yes; null, with failure
    // set, when the copy cannot be made. Nothing gets a name.
    std::unique_ptr<AheadCopy> MakeAhead(const std::string& source, std::string_view name, const CopyHints& hints,
                                         CopyResult& failure);
    // Gives a copy made ahead its name as Copy would, on the publishing thread; ends a copy named
    // ahead, with its fill's failure if it had one.
    CopyResult Publish(AheadCopy& copy, std::string_view name, bool failIfExists, const CopyHints& hints = {},
                       MadeFile* made = nullptr);

    // Whether copies may have their final names made ahead, one by one in list order on the
    // publishing thread (NameAhead), and be filled meanwhile on other threads (FillAhead): where a
    // guarded copy is written under its own name (FAT, exFAT, FUSE mounts that rename nothing).
    // Asked on the publishing thread.
    bool NamesAhead();
    // Creates name for source's copy with the guard (journaled first, so that a killed run's next
    // run removes it if it stays partial); null, with failure set, when the copy cannot be made. A
    // name found taken is no failure yet: Publish tells it, or replaces it without the guard.
    std::unique_ptr<AheadCopy> NameAhead(const std::string& source, std::string_view name, const CopyHints& hints,
                                         CopyResult& failure);
    // Writes a copy named ahead: content, permission bits and times; on any thread. A failure is kept
    // for Publish, and the file holds nothing meanwhile.
    void FillAhead(AheadCopy& copy);
    // Removes the copies named ahead whose fill failed, once no more names are made ahead here (Finish
    // does it too); before that each stays, empty, in its place.
    void RemoveFailedFills();

    // Writes a small file of ours (a playlist) into the folder as name, whole or not at all, as a
    // copy is written; failIfExists as with Copy.
    CopyResult WriteFile(std::string_view name, std::string_view bytes, bool failIfExists, MadeFile* made = nullptr);

    // Writes what the copies left in memory out to the medium; 0, or the errno that stopped it.
    int Flush();
    // Ends the run's bookkeeping (its journal goes): called before the flush, and by the destructor.
    void Finish();

    // The way guarded copies take; empty until the first one decided it.
    std::optional<PublishWay> GuardedWay() const { return guardedWay_; }
    // Makes every copy go the given way (unnamed files only for PublishWay::Unnamed). For tests.
    void ForceWay(PublishWay way);
    // Every copy's hash is of every byte as written (HashKind::Whole), for a read-back to be checked
    // against: such copies go through the program, which hashes the bytes as it writes them.
    void HashEveryByte(bool on) { hashEveryByte_ = on; }

    struct Source;  // defined where it is used

private:
    friend class AheadCopy;  // a copy named ahead and dropped removes its file
    CopyResult NameUnnamed(Source& src, int out, const std::string& name, bool lookFirst, std::uint64_t copied,
                           MadeFile* made);
    CopyResult NameReplacing(Source& src, FileHandle& out, const std::string& name, std::uint64_t copied, MadeFile* made);
    CopyResult CopyGuarded(Source& src, const std::string& name, bool lookFirst, MadeFile* made);
    CopyResult CopyReplacing(Source& src, const std::string& name, MadeFile* made);
    void Describe(int out, const Source& src, const std::string& name, MadeFile* made) const;
    CopyResult DataFailure(int e) const;
    CopyResult Taken(const std::string& name) const;
    CopyResult DecideGuardedWay();
    std::unique_ptr<AheadCopy> OpenAhead(const std::string& source, std::string_view name, const CopyHints& hints,
                                         CopyResult& failure);
    bool RefuseUnnamed(Source& src, int linkError);
    int CreateTemporary(std::string& name);
    CopyResult CanWrite(std::string_view name, MadeFile* made) const;
    int OpenUnnamed(unsigned mode = 0600);
    int LinkUnnamed(int fd, const std::string& name);
    int CopyData(Source& src, int out, std::uint64_t& copied);
    int CopyBytes(int in, int out, const struct stat& st, std::uint64_t& copied, bool& inKernel, ContentHash& hash);
    void LearnCreationMask();
    void KeepAttributes(int out, const struct stat& st, bool madeWithMode);
    CopyResult Fail(int step, int error) const;
    void RemoveMade(int out, const std::string& name) const;
    void RemoveMade(const struct stat& made, const std::string& name) const;

    int openError_ = 0;  // before dirFd_: the open that makes dirFd_ sets it
    int dirFd_ = -1;
    MediumInfo medium_;
    IdentityRules rules_;
    std::optional<PublishWay> guardedWay_;
    // Atomic where copies made ahead read or learn them on other threads.
    std::atomic<int> unnamed_ = 0;        // O_TMPFILE here: 0 not known yet, 1 works, -1 refused
    std::atomic<int> creationMask_ = -1;  // the permission bits a new file may lose (umask, or all under a default ACL); -1 not known yet
    int linkDirect_ = 0;     // linking an open file without /proc: 0 not known yet, 1 works, -1 refused
    std::atomic<bool> cloneMissed_ = false;
    bool hashEveryByte_ = false;
    std::atomic<std::uint64_t> cloneMissDev_ = 0;
    int makesAhead_ = 0;     // 0 not asked yet, 1 yes, -1 no
    CopyJournal journal_;  // names the copies being written by ExclusiveCreate
    // Copies named ahead whose fill failed, emptied and held open until no name is made ahead any
    // more: removed at once, each would leave a gap in a FAT folder that a later copy's name fills,
    // out of its turn.
    std::vector<std::pair<int, std::string>> failedFills_;
};

// Copies source to target through an OutputFolder of the target's folder (for a single copy).
// The data is not synced to disk.
CopyResult CopyFile(const std::string& source, const std::string& target, bool failIfExists);

}  // namespace sortena::platform
