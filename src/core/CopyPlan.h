// The numbered copy run, for its callers: the plan and its entries, ExecutePlan and the texts of
// its results. MakeCopyPlan turns the list, the naming format and the output directory into one
// planned entry per file to copy (its number, source, target and what the file system says about
// them); ExecutePlan runs the plan in stages, each in a file of its own:
//   the plan             CopyPlan.cpp        names, folders, statuses, room
//   making the copies    Producers, CopyProducer, PlainCopy   each entry's copy, by its producer
//   publishing           OrderedPublisher    the copies named strictly in list order
//   the executor         CopyRun.cpp         the stages in order, counting and journalling each entry
//   the end              RunEnd              the playlist, the journals closed, the final flush
//   the texts            RunTexts.cpp        results, refusals and the run's summary for people
// The window's run, the preview of a run and the command-line runner all go through these.
#pragma once

#include "core/Conversion.h"
#include "core/CopyTags.h"
#include "core/EntryOrder.h"
#include "core/DeviceNames.h"
#include "core/Naming.h"
#include "core/EntryList.h"
#include "platform/FileCopy.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sortena {

// What the plan expects for one entry. The statuses marked final are not tried by the executor;
// it tries every other entry, and the copy's own result is what counts.
enum class PlanStatus {
    Ready,                   // the copy can go ahead
    TargetExists,            // a file of the target name is there: skipped with the guard on, replaced with it off
    SourceMissing,           // the source file is not there
    NotRegular,              // the source is a folder, FIFO, device or socket
    NameNotAllowed,          // final: the target name holds a path separator: it would land outside the folder
    DuplicateTarget,         // an earlier entry of this run has the same target name
    SourceUnreadable,        // the source may not be read
    TargetIsFolder,          // a folder has the target name: it is never replaced
    NameNotAllowedOnMedium,  // final: the output folder's medium refuses the name (FAT: " * : < > ? \ | ...)
    TooLargeForMedium,       // final: the medium cannot hold a file this large (FAT: 4 GiB and more)
    WouldDestroySource,      // final: the copy would replace the source of a later entry before it is read
    OutputNotWritable,       // the output folder takes no new files
    OrderWarning,            // copied, but its number breaks the name order (too wide, or negative)
};

struct PlanEntry {
    std::size_t Index = 0;        // position in the list
    std::int64_t Number = 0;      // InitNum + Index (with PerCategory, + its place in its category)
    std::string NumberText;       // Number written with the digit count
    std::string Category;         // the entry's Cate
    std::string Source;           // Path + Name
    std::string TargetName;       // prefix + category + number + suffix + name
    std::string Folder;           // the subfolder the copy goes in ("01"); empty for the output folder itself
    std::string Target;           // output directory + Folder + "/" + TargetName
    PlanStatus Status = PlanStatus::Ready;
    std::uint64_t Size = 0;       // the source's size when probed and regular, else 0
    std::size_t DuplicateOf = 0;  // with DuplicateTarget: the Index of the earlier entry
    std::size_t SourceOf = 0;     // with WouldDestroySource: the Index of the later entry whose source it is
    platform::CopyHints Hints;    // what probing saw of the source and the target, for the copy
    std::optional<AudioFormat> Convert;  // the copy is converted to this format (its name has its extension)
    int Quality = 0;                     // with Convert: the conversion's quality
    std::optional<PictureBox> Fit;       // the picture is fitted into this box (a JPEG, named .jpg unless it was one)
    CopyTagRequest Tags;                 // what is written into the copy's tags; nothing asked for none
};

// The facts of a plan beside its entries.
struct PlanInfo {
    std::string OutputDir;        // with its trailing separator
    bool Overwrite = false;       // the overwrite guard is off: existing targets are replaced
    std::int32_t KetaNum = 0;        // the digit count the numbers were written with
    bool PerCategory = false;        // each category counts on its own
    // With PerCategory, the first number of each category in the plan: the width its names sort by.
    std::map<std::string, std::int64_t, std::less<>> CategoryFirst;
    std::string PlaylistName;        // the playlist the run writes into the output folder; empty for none
    std::string PlaylistClash;       // the copy's name the playlist's would take (the medium's case folding too); empty for none
    CopyTagOptions Tags;             // what the copies' tags get
    bool Verify = false;             // each copy is read back past the caches after the final flush
    DeviceLayout Layout;             // the subfolders and names for the device
    std::size_t FolderCount = 0;     // with Layout.FolderSize, the subfolders the plan fills
    // Where the plan breaks what the device takes (its file system, its folders), in the user's
    // language; the copies are made all the same.
    std::vector<std::string> DeviceWarnings;

    // What probing found of the output folder (all empty when the plan was not probed).
    bool Probed = false;
    platform::MediumInfo Medium;
    platform::FreeSpace Space;
    std::uint64_t NameMax = 0;    // the longest name the folder takes, in bytes; 0 when not told
    int OutputWriteError = 0;     // why the folder takes no new files; 0 when it does
    std::uint64_t BytesToWrite = 0;  // the room the entries that will be copied take on the medium
};

// True when the run will write this entry's target: it is ready, or the overwrite guard is off and
// the name it takes is already in use (a file there, or an earlier entry of the run).
bool WillBeCopied(const PlanInfo& info, const PlanEntry& entry);

// True when a probed plan's copies do not fit into the free space of the output folder's medium.
bool NeedsMoreSpace(const PlanInfo& info, const platform::FreeSpace& space);

struct PlanRequest {
    NamingFormat Format;
    std::string OutDirText;                        // as typed; the plan appends the separator
    bool FailIfExists = true;                      // the overwrite guard
    const std::vector<bool>* Selection = nullptr;  // when given, only the flagged entries are planned
    // Look at the sources and targets on disk (for TargetExists, SourceMissing, NotRegular and Size).
    // Without it every entry whose name is allowed is Ready or DuplicateTarget.
    bool Probe = true;
    // After the run, an M3U8 of its copies under this name in the output folder; empty for none.
    std::string PlaylistName;
    // What the device plays: the other sound files are converted.
    DeviceFormats Device;
    // What is written into the copies' tags: the track number counts the copies the folder holds for the list afterwards (made now or kept).
    CopyTagOptions Tags;
    // Read each copy back after the run, and the medium's order of the folder's entries.
    bool Verify = false;
    // Subfolders and names for the device.
    DeviceLayout Layout;
    // A song's length in milliseconds, for the room a converted copy takes; when not given or
    // nothing is known, the source's size is counted.
    std::function<std::optional<std::int64_t>(const std::string& path)> AudioLength;
};

// The subfolder of the plan's pos-th entry; empty without subfolders.
std::string PlanFolder(const PlanInfo& info, std::size_t pos);

// The playlist a run of this list file writes: its base name with ".m3u8", "playlist.m3u8" for a
// list not saved yet.
std::string DefaultPlaylistName(const std::string& listFileName);

// One entry of a CopyPlan: what the checks decided, without the names.
struct PlanItem {
    std::uint64_t Size = 0;
    std::size_t Link = 0;  // DuplicateOf with DuplicateTarget, SourceOf with WouldDestroySource
    PlanStatus Status = PlanStatus::Ready;
    platform::CopyHints Hints;
};

// What MakeCopyPlan decides, kept as one PlanItem per entry: a list of millions of entries would
// not fit with every entry's names as well, so an entry's number and names are made from the list
// when it is asked for. It reads the list it was made from, which must outlive it unchanged.
class CopyPlan {
public:
    PlanInfo Info;

    std::size_t Size() const { return items_.size(); }
    const PlanItem& Item(std::size_t k) const { return items_[k]; }
    // The list index of the plan's k-th entry.
    std::size_t IndexOf(std::size_t k) const { return indices_.empty() ? k : indices_[k]; }
    // The k-th entry with its names, written over entry (whose strings keep their room).
    void Fill(std::size_t k, PlanEntry& entry) const;
    // The number text of the entry at this list index; none when the plan does not hold it.
    std::optional<std::string> NumberTextAt(std::size_t index) const;
    // The number of the plan's first entry, which the others' widths are held to.
    std::int64_t FirstNumber() const { return numbering_.Number(items_.empty() ? 0 : IndexOf(0)); }
    // The number an entry of this category is held to: the plan's first, or with PerCategory the
    // category's first.
    std::int64_t FirstNumber(std::string_view category) const;

    std::size_t Count(PlanStatus status) const;
    std::uint64_t TotalBytes() const;

private:
    friend CopyPlan MakeCopyPlan(const EntryList& list, const PlanRequest& request);
    const EntryList* list_ = nullptr;
    NamingFormat format_;
    DeviceFormats device_;
    ListNumbering numbering_;
    std::vector<PlanItem> items_;
    std::vector<std::size_t> indices_;  // with a selection, the list index of each item
    std::vector<std::uint32_t> trackOf_;  // with track tags: each item's place among the copies, 0 for none
    std::uint32_t trackTotal_ = 0;
};

// The plan goes on reading list: the list must outlive it unchanged.
CopyPlan MakeCopyPlan(const EntryList& list, const PlanRequest& request);

// Checks on the output directory text before a run.
enum class OutDirCheck { Ok, Empty, Missing, ReadOnly, NotWritable };
OutDirCheck CheckOutputDirectory(std::string_view outDirText);
// The message for a refused output directory, in the user's language; empty for Ok.
std::string OutDirRefusalText(OutDirCheck check, std::string_view outDirText);

// The outcome of one planned entry.
using EntryResult = platform::CopyResult;

struct RunProgress {
    std::size_t Done = 0;          // entries finished
    std::size_t Total = 0;         // entries in the plan
    std::uint64_t BytesDone = 0;   // bytes of the entries finished
    std::uint64_t BytesTotal = 0;  // the plan's TotalBytes (0 when not probed)
    const PlanEntry* Current = nullptr;  // the entry about to be copied; null in the last calls
    bool Flushing = false;         // the copies are being written out to a removable medium
    bool Verifying = false;        // the copies are being read back
    std::size_t Converting = 0;    // conversions and fitted pictures handed in and not yet ready
};

struct RunCallbacks {
    // Called before each entry, before the flush of a removable medium (Flushing set) and once more
    // when the run is over (Current null). On the thread that runs ExecutePlan.
    std::function<void(const RunProgress&)> OnProgress;
    // Asked before each entry; true stops the run there (the entry before it has finished).
    std::function<bool()> CancelRequested;
    // Called after each entry with its result.
    std::function<void(const PlanEntry&, const EntryResult&)> OnResult;
    // Fits a picture for a frame (extras/PictureFit.h): the entries with a Fit need it.
    PictureFitter FitPicture = nullptr;
    // Writes the tags into a copy (core/CopyTags.h): the entries whose Tags ask anything need it.
    CopyTagWriter WriteTags = nullptr;
};

struct RunResult {
    // One result per entry reached, in plan order; after a cancel the entries not reached have none.
    std::vector<EntryResult> Results;
    std::size_t Copied = 0;
    std::size_t Failed = 0;
    std::uint64_t Bytes = 0;
    bool Cancelled = false;
    // Why the run did not start (the copies do not fit); empty when it ran.
    std::string Refusal;
    int FlushError = 0;            // errno of the final flush to a removable medium; 0 when it worked
    std::size_t LeftoversRemoved = 0;  // temporaries and partial copies of a killed run removed before copying
    // Files a killed run's journal named that are not provably its partial copies: left as the user's.
    std::vector<std::string> LeftoversKept;
    bool FolderGone = false;       // the output folder was removed during the run, which stopped there
    // Why the plan's playlist was not written, in the user's language; empty when it was, or none was asked for
    // (or the run made no copy to list).
    std::string PlaylistError;
    std::string JournalPath;       // the run's journal, for undoing it; empty when none was kept (or nothing copied)
    // With Verify: per result, whether the copy read back as it was written (false for no copy), how
    // many did not, and whether the medium keeps the copies in list order.
    std::vector<bool> Verified;
    std::size_t ReadBackFailed = 0;
    EntryOrderVerdict EntryOrder = EntryOrderVerdict::Unknown;
    std::size_t FirstOutOfOrder = 0;  // with Differs: the plan position of the first copy out of its place
    // An update's: the copies kept in place and renamed (not counted in Copied), the copies of ours
    // it removed and those it left because they changed since the plan, and the errno that stopped
    // putting the entries in order (0 when it worked or was not needed).
    std::size_t Kept = 0;
    std::size_t Renamed = 0;
    std::vector<std::string> Removed;
    std::vector<std::string> NotRemoved;
    int OrderError = 0;
};

struct FolderUpdate;

// Copies the plan's entries one after another in list order, so that the copies are also made, and
// listed in a FAT folder, in the user's order (players that play in directory order follow it).
// First removes what a killed run left in the folder, and refuses to start when a probed plan's
// copies do not fit. Journals each copy as it is made (RunJournal), writes the plan's playlist of
// the copies made, in list order, and at the end flushes a removable or FUSE medium.
// The entries the callbacks see live only until the next call.
// Given an update (PlanFolderUpdate), it removes and renames first, copies only the entries the
// update copies, and puts the entries in list order on a medium that plays them in that order.
// Every run first finishes what a killed update left (its renames, its entries' reordering).
RunResult ExecutePlan(const CopyPlan& plan, const RunCallbacks& callbacks = {}, const FolderUpdate* update = nullptr);

// Why an entry was not copied, in the user's language; empty when copied.
std::string ResultText(const EntryResult& result);
// A short machine name: "copied", "exists", "source-missing", "not-regular", "no-permission",
// "disk-full", "name-not-allowed", "output-missing", "error", ...
std::string_view ResultKey(platform::CopyStatus status);
// "ready", "exists", "source-missing", "not-regular", "name-not-allowed", "duplicate-target", ...
std::string_view PlanStatusKey(PlanStatus status);

// What a progress shows beside the entry at hand while conversions run: "（変換中 3 件）"; empty for none.
std::string ConvertingText(std::size_t converting);

// "12.3 MiB", "512 B": a byte count for people.
std::string FormatBytes(std::uint64_t bytes);

// The message of a run that does not start because its copies do not fit: how much is needed and
// how much is free.
std::string SpaceRefusalText(std::uint64_t needed, std::uint64_t available);

// Why the plan's playlist is not written: its name is a copy's.
std::string PlaylistClashText(const PlanInfo& info);

// What a run met besides its entries: the output folder gone mid-run, and the files a killed run's
// journal named that were left as the user's. Empty when neither.
std::string RunWarningsText(const RunResult& result);

// What the read-back of a run with Verify found: "読み戻して確かめました。" with the medium's order,
// or how many copies read back wrong (the first named) and where the order differs.
std::string VerifyText(const CopyPlan& plan, const RunResult& result);

// The message that closes a run in the window: empty when every entry was copied and the run was
// not cancelled; otherwise how many of how many were not copied, the first of them with its
// reason, and after a cancel how many were copied.
std::string RunSummaryText(const CopyPlan& plan, const RunResult& result);

}  // namespace sortena
