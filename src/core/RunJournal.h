// What a run made, kept so that it can be taken back: one journal per run in the user's state
// folder ($XDG_STATE_HOME/sortena/runs, else ~/.local/state/sortena/runs), written as the run goes,
// so that a run that was killed can be undone too. Undoing removes exactly the copies that are
// still as the run left them (platform::StillAsMade: size, times, identity and content hash), in the
// run's own folder on the run's own medium; anything changed since, put there by another program
// under the same name, or reached through a link made since, is left and named.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/UpdatePlan.h"
#include "platform/MadeFile.h"
#include "platform/Medium.h"

#include <optional>

namespace sortena {

// What a run did to one file. An update records its removals and renames before it makes them, and
// each rename again once made, with the file's new status-change time.
enum class JournalKind : std::uint8_t {
    Copy,      // made by the run; an undo removes it
    Keep,      // an earlier run's copy that an update found in place: carried on as ours, left by an undo
    Renaming,  // about to be renamed from From to Target; Made is the file before the rename
    Rename,    // renamed from From to Target; Made is the file after it; an undo renames it back
    Remove,    // about to be removed by an update, no entry wanting it; gone for good
};

struct JournalEntry {
    JournalKind Kind = JournalKind::Copy;
    std::string Target;        // the copy's full path
    platform::MadeFile Made;   // what the copy was when the run made it
    bool Replaced = false;     // it took the place of a file that was there (the guard was off)
    std::string From;          // Renaming and Rename: the full path it had
    // The source it was made from and the copy's recipe (CopyRecipe); none in an older journal.
    std::optional<core::SourceState> Source;
};

struct RunRecord {
    std::string JournalPath;
    std::string OutputDir;       // its links resolved when the run started
    std::string Medium;          // the output folder's medium (platform::MediumIdentity); empty in an older journal
    std::int64_t StartedNs = 0;  // wall clock, nanoseconds since the epoch
    bool Finished = false;       // false for a run that did not come to its end
    bool Running = false;        // its run still goes (it holds its journal's lock)
    std::vector<JournalEntry> Entries;
    std::vector<std::string> Folders;  // the subfolders the run made (full paths), in the order made
};

// The journal of one run, written as it goes. Where there is no state folder, it journals nothing.
// A record costs the copy no system call: the journal's file is mapped, so a record is in the page
// cache the moment it is copied there, and a process killed after it loses nothing. Where the file
// cannot be mapped, records are gathered and written at least every quarter of a second.
// Mapped rather than the simpler one write of each record to a file opened O_APPEND: raced in the
// same runs (CliCopyBench), that way made the whole run 3 % slower, on 20,000 files of 1 KiB and
// on 2,000 of 4 KiB alike. It stays apart from the journal of the copy being written under its own
// name (platform::CopyJournal): that one must exist where there is no state folder (then on the
// medium), must name a file before it is made, and is written only on FAT, exFAT and FUSE.
class RunJournal {
public:
    // Starts the journal of a run into outputDir (relative paths are taken from the current folder).
    // Unmapped, it is written as where its file cannot be mapped (for tests).
    // medium, where given, is the output folder's, as the caller's own look at it told.
    explicit RunJournal(const std::string& outputDir, bool mapped = true, const platform::MediumInfo* medium = nullptr);
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    bool Active() const { return fd_ >= 0; }
    // The journal's file; empty when it journals nothing.
    const std::string& Path() const { return path_; }
    // Notes a copy the run has just made, as it is now on disk (looked at by its path).
    void Note(const std::string& target, bool replaced);
    // Notes a subfolder of the output folder the run has just made: an undo that leaves it empty removes it.
    void NoteFolder(const std::string& folder);
    // Notes a copy as the copy told it; one it could not tell is looked at by its path. source, when
    // given, is what it was made from (and by which recipe), for an update to know it again.
    void Note(const std::string& target, bool replaced, const platform::MadeFile& made,
              const core::SourceState* source = nullptr);
    // Notes what an update does to a file of the output folder (a plain name there): keeps it,
    // is about to rename it from the name from, has renamed it, or is about to remove it.
    void NoteUpdate(JournalKind kind, const std::string& name, const platform::MadeFile& made,
                    const core::SourceState* source, const std::string& from = {});
    // The run came to its end (finished or cancelled): the journal says so.
    void Finish();
    // The run made nothing there is to take back: its journal goes.
    void Discard();

private:
    void Put(JournalKind kind, const platform::MadeFile& made, bool replaced, const std::string& target,
             const core::SourceState* source, const std::string& from);
    void Append(const char* data, std::size_t size);
    bool Grow(std::size_t needed);
    void Unmap();
    void StartFlusher();
    void StopFlusher();
    void FlushPending();  // with lock_ held
    void Close();

    int fd_ = -1;
    std::string path_;
    std::string cwd_;  // what a relative target is taken from
    // The output folder, held so that a copy in it is looked at by its name alone: a run notes
    // every copy, and a lookup of the whole path would cost each one again.
    std::string outputDir_;  // with its trailing '/'
    std::string resolvedDir_;  // the same, its links resolved: what the journal names the copies by
    int dirFd_ = -1;
    platform::IdentityRules rules_;
    std::string record_;     // the record being made, kept for its capacity
    std::string notedPath_;      // the same for the path of the copy being noted
    std::string recordedPath_;  // and for the path the record names it by

    // The file mapped: used_ bytes of mapped_ hold records, the rest are zeros until written.
    char* map_ = nullptr;
    std::size_t mapped_ = 0;
    std::size_t used_ = 0;
    std::size_t written_ = 0;  // the file's first bytes, written when it was made

    // Without a mapping: records not written yet, and the thread that writes them.
    std::mutex lock_;
    std::condition_variable wake_;
    std::string pending_;
    bool stopping_ = false;
    std::thread flusher_;

    std::thread pruner_;  // removes the oldest journals
};

// How many files an undo of the run would take back: its copies, and an update's renames.
std::size_t TakenBackCount(const RunRecord& run);

// The runs the journals tell of, newest first. A journal that cannot be read is passed over.
std::vector<RunRecord> KnownRuns();

struct UndoResult {
    std::vector<std::string> Removed;   // copies taken back
    std::vector<std::string> Changed;   // left: changed since the run, or another file now has the name
    std::vector<std::string> Replaced;  // left: they took the place of a file the run cannot bring back
    std::vector<std::string> Gone;      // no longer there
    std::vector<std::string> Failed;    // could not be removed (with the system's reason)
    std::vector<std::string> Outside;   // left: the journal names them outside the run's folder
    std::vector<std::string> Unproven;  // left: an older journal records too little to prove them the run's
    std::vector<std::string> Partial;   // a killed run's partial copies, removed
    std::vector<std::string> FoldersRemoved;  // subfolders the run made, empty after the undo and removed
    std::vector<std::string> RenamedBack;  // an update's renames taken back: each under its old name again
    std::vector<std::string> NotRenamedBack;  // left under their new names: changed, or the old name is taken
    bool Running = false;               // refused: the run still goes; nothing was touched
    bool OtherMedium = false;           // refused: another medium is at the folder's place now; nothing was touched
    std::string LinkedFolder;           // refused: this folder on the way became a symbolic link; nothing was touched
};

// Takes back the run: removes its unchanged copies and renames an update's renamed copies back,
// leaving the copies it kept; with dryRun only says what it would do. A run
// that is still going is refused (Running), with nothing touched.
// Unless dryRun, the run is forgotten afterwards (its journal removed).
UndoResult UndoRun(const RunRecord& run, bool dryRun);

// When the run started, in local time: "2026/12/20 09:15:02".
std::string RunTimeText(std::int64_t startedNs);

// The question before an undo: when the run was, into which folder, how many copies will be
// removed; for a run that replaced files, that those cannot be brought back and only the files it
// created are removed; for a run that did not finish, that it did not.
std::string UndoConfirmText(const RunRecord& run);

// What the window and sortena-copy say when no journal knows of a run to take back.
std::string NoRunToUndoText();

// The line before the question when the run offered is not the one this front end made last (or
// it made none): another window or sortena-copy made it.
std::string NotOurRunText();

// What an undo did: how many copies it removed, and every file it left, each with why.
std::string UndoResultText(const UndoResult& result);

// How many runs the state folder keeps: older journals go when a new run starts, down to KeptRuns,
// once there are KeptRuns + KeptRunsSlack of them, so that most runs remove none. The newest run
// into each output folder (on its medium) is among those kept while there are older runs to remove
// instead, so that the folder can still be brought up to date.
inline constexpr std::size_t KeptRuns = 20;
inline constexpr std::size_t KeptRunsSlack = 8;

}  // namespace sortena
