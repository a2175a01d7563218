// What a run made, kept so that it can be taken back: one journal per run in the user's state
// folder ($XDG_STATE_HOME/sortena/runs, else ~/.local/state/sortena/runs), written as the run goes,
// so that a run that was killed can be undone too. Undoing removes exactly the copies that are
// still as the run left them (same file, size and modification time); anything changed since, or
// put there by another program under the same name, is left and named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sortena {

struct JournalEntry {
    std::string Target;        // the copy's full path
    std::uint64_t Dev = 0;     // what the copy was when the run made it
    std::uint64_t Ino = 0;
    std::uint64_t Size = 0;
    std::int64_t MtimeNs = 0;
    bool Replaced = false;     // it took the place of a file that was there (the guard was off)
};

struct RunRecord {
    std::string JournalPath;
    std::string OutputDir;
    std::int64_t StartedNs = 0;  // wall clock, nanoseconds since the epoch
    bool Finished = false;       // false for a run that did not come to its end
    std::vector<JournalEntry> Entries;
};

// The journal of one run, written as it goes. Where there is no state folder, it journals nothing.
class RunJournal {
public:
    // Starts the journal of a run into outputDir (relative paths are taken from the current folder).
    explicit RunJournal(const std::string& outputDir);
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    bool Active() const { return fd_ >= 0; }
    // The journal's file; empty when it journals nothing.
    const std::string& Path() const { return path_; }
    // Notes a copy the run has just made, as it is now on disk.
    void Note(const std::string& target, bool replaced);
    // The run came to its end (finished or cancelled): the journal says so.
    void Finish();
    // The run made nothing there is to take back: its journal goes.
    void Discard();

private:
    int fd_ = -1;
    std::string path_;
    // The output folder, held so that a copy in it is looked at by its name alone: a run notes
    // every copy, and a lookup of the whole path would cost each one again.
    std::string outputDir_;  // with its trailing '/'
    int dirFd_ = -1;
};

// The runs the journals tell of, newest first. A journal that cannot be read is passed over.
std::vector<RunRecord> KnownRuns();

struct UndoResult {
    std::vector<std::string> Removed;   // copies taken back
    std::vector<std::string> Changed;   // left: changed since the run, or another file now has the name
    std::vector<std::string> Replaced;  // left: they took the place of a file the run cannot bring back
    std::vector<std::string> Gone;      // no longer there
    std::vector<std::string> Failed;    // could not be removed (with the system's reason)
};

// Takes back the run: removes its unchanged copies; with dryRun only says what it would do.
// Unless dryRun, the run is forgotten afterwards (its journal removed).
UndoResult UndoRun(const RunRecord& run, bool dryRun);

// When the run started, in local time: "2026/12/20 09:15:02".
std::string RunTimeText(std::int64_t startedNs);

// The question before an undo: when the run was, into which folder, how many copies will be
// removed; for a run that replaced files, that those cannot be brought back and only the files it
// created are removed; for a run that did not finish, that it did not.
std::string UndoConfirmText(const RunRecord& run);

// What an undo did: how many copies it removed, and every file it left, each with why.
std::string UndoResultText(const UndoResult& result);

// How many runs the state folder keeps: older journals go when a new run starts.
inline constexpr std::size_t KeptRuns = 20;

}  // namespace sortena
