// The executor: ExecutePlan runs a plan's stages in order. It opens the output folder, finishes a
// killed update, removes what a killed run left there and checks the room again; for an update
// removes and renames (UpdateRun); hands every entry to the producers
// (Producers), whose copies the publisher names in list order (OrderedPublisher); at each
// published entry counts it, journals it for undo and tells the callbacks; and ends the run with
// an update's reordering of the entries, the playlist and the flush (RunEnd). A plan with
// subfolders fills them one after another, each made when its first entry comes and opened as an
// output folder of its own.
#include "core/CopyPlan.h"

#include "core/OrderedPublisher.h"
#include "core/Producers.h"
#include "core/RunEnd.h"
#include "core/RunJournal.h"
#include "core/RunVerify.h"
#include "core/UpdateRun.h"
#include "platform/EntryReorder.h"
#include "platform/PlanProbe.h"
#include "platform/RenameSet.h"
#include "platform/System.h"
#include "platform/Temporaries.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace sortena {

namespace {

// How many entries may be made ahead of the one being published.
constexpr std::size_t PublishQueueDepth = 64;

// What killed runs left in the output folder, finished or removed, from one listing of its names of
// ours. A killed update's files under temporary names, or in our folder for the order, go back
// first: to the clean-up they would look like temporaries left. Only where the listing holds such
// an update's journal or folder are they finished, and the folder listed again for what is left.
platform::Leftovers FinishKilledRuns(platform::OutputFolder& folder)
{
    const std::vector<std::string> ours = platform::OurNamesIn(folder.Fd());
    const bool update = std::any_of(ours.begin(), ours.end(), [](const std::string& name) {
        return platform::IsRenamesJournalName(name) || platform::IsOrderFolderName(name);
    });
    if (!update)
        return folder.RemoveLeftovers(ours);
    platform::FinishRenames(folder.Fd());
    platform::FinishOrder(folder.Fd());
    return folder.RemoveLeftovers();
}

}  // namespace

RunResult ExecutePlan(const CopyPlan& plan, const RunCallbacks& callbacks, const FolderUpdate* update)
{
    const PlanInfo& info = plan.Info;
    const std::size_t count = plan.Size();
    RunResult run;
    platform::OutputFolder folder(info.OutputDir);
    folder.HashEveryByte(info.Verify);
    if (folder.IsOpen()) {
        platform::Leftovers leftovers = FinishKilledRuns(folder);
        run.LeftoversRemoved = leftovers.Removed;
        for (const std::string& name : leftovers.Kept)
            run.LeftoversKept.push_back(info.OutputDir + name);
        // Measured again: the leftovers are gone, and time has passed since the plan was made.
        const platform::FreeSpace space = folder.Space();
        // An update writes only the entries it copies.
        PlanInfo needed = info;
        if (update) {
            needed.BytesToWrite = 0;
            for (std::size_t k = 0; k < count; ++k)
                needed.BytesToWrite += update->Plan.Steps[k].Action == core::UpdateAction::Copy ? plan.Item(k).Size : 0;
        }
        if (NeedsMoreSpace(needed, space)) {
            run.Refusal = SpaceRefusalText(needed.BytesToWrite, space.Available);
            return run;
        }
    }
    run.Results.reserve(count);
    RunJournal journal(info.OutputDir, true, folder.IsOpen() ? &folder.Medium() : nullptr);
    run.JournalPath = journal.Path();
    UpdateDone updated;
    if (update && folder.IsOpen()) {
        updated = ApplyUpdate(folder.Fd(), plan, *update, journal);
        run.Removed = updated.Removed;
        run.NotRemoved = updated.NotRemoved;
    }
    RunPlaylist playlist(info);
    RunVerify verify(info);
    RunProgress progress;
    progress.Total = count;
    progress.BytesTotal = plan.TotalBytes();

    // The folder the entries being published go in: the output folder, or the subfolder at hand.
    platform::OutputFolder* target = &folder;
    core::SourceState source;  // what the journal is told of the source of the copy being published
    // No more room than the plan has entries: each is a whole entry, made and cleared at the start.
    const std::size_t depth = std::clamp<std::size_t>(count, 1, PublishQueueDepth);
    OrderedPublisher publisher(depth, [&](std::size_t pos, Production& p) {
        // The folder itself went away: the entries after it are not reached, as after a cancel.
        if (run.FolderGone)
            return;
        const PlanEntry& e = p.Entry;
        EntryResult result = p.Result;
        // A copy an update kept or renamed is in place already, and journalled.
        if (update && update->Plan.Steps[pos].Action != core::UpdateAction::Copy) {
            if (result.Ok()) {
                ++(update->Plan.Steps[pos].Action == core::UpdateAction::Keep ? run.Kept : run.Renamed);
                playlist.Add(e);
            } else {
                ++run.Failed;
            }
            run.Results.push_back(result);
            ++progress.Done;
            progress.BytesDone += e.Size;
            if (callbacks.OnResult)
                callbacks.OnResult(e, result);
            return;
        }
        platform::MadeFile made;  // what the journal records of the copy
        bool replacing = false;
        if (p.Copy) {
            // Undo cannot bring back a file a copy replaces; the journal says which copies did.
            // A name an earlier copy of this run took holds nothing to bring back.
            replacing = info.Overwrite && e.Status != PlanStatus::DuplicateTarget &&
                        (e.Status == PlanStatus::TargetExists || !e.Hints.TargetFree) && platform::PathExists(e.Target);
            result = p.Copy->Publish(*target, e, !info.Overwrite, &made);
        }
        if (result.Ok()) {
            // Read back after the final flush: before it, the medium may not hold the copy yet.
            if (info.Verify)
                verify.Add(run.Results.size(), e.Target.substr(info.OutputDir.size()), made, result.Bytes);
            ++run.Copied;
            run.Bytes += result.Bytes;
            // The source as the copy opened it; a producer that did not tell (a conversion) is asked
            // here, after the copy: a change since shows at the next update all the same, by its time.
            source.Path = e.Source;  // assigned into the one kept for the run: no allocation per copy
            source.Size = result.SourceSize;
            source.MtimeNs = result.SourceMtimeNs;
            source.Recipe = CopyRecipe(e);
            bool seen = result.SourceSeen;
            if (struct stat st; !seen && stat(e.Source.c_str(), &st) == 0) {
                seen = true;
                source.Size = static_cast<std::uint64_t>(st.st_size);
                source.MtimeNs = platform::TimeNs(st.st_mtim);
            }
            journal.Note(e.Target, replacing, made, seen ? &source : nullptr);
            playlist.Add(e);
        } else {
            ++run.Failed;
        }
        run.Results.push_back(result);
        ++progress.Done;
        progress.BytesDone += result.Ok() ? result.Bytes : e.Size;
        if (callbacks.OnResult)
            callbacks.OnResult(e, result);
        run.FolderGone = result.Status == platform::CopyStatus::TargetDirMissing;
    });
    Production next;
    std::size_t submitted = 0;
    const std::size_t perFolder = info.Layout.FolderSize > 0 ? info.Layout.FolderSize : count;
    // Each subfolder's entries go through producers of their own, and are all published before the
    // next folder is made: its copies take their places after the last of this one.
    for (std::size_t first = 0; first < count && !run.Cancelled && !run.FolderGone; first += perFolder) {
        const std::size_t end = std::min(count, first + perFolder);
        std::unique_ptr<platform::OutputFolder> subfolder;
        int folderError = 0;
        bool made = false;
        const std::size_t copiedBefore = run.Copied;
        std::string path;
        if (info.Layout.FolderSize > 0) {
            path = info.OutputDir + PlanFolder(info, first) + "/";
            folderError = platform::MakeFolder(path, made);
            if (made)
                journal.NoteFolder(path);
            subfolder = std::make_unique<platform::OutputFolder>(path);
            subfolder->HashEveryByte(info.Verify);
            if (folderError == 0 && subfolder->IsOpen()) {
                platform::Leftovers leftovers = subfolder->RemoveLeftovers();
                run.LeftoversRemoved += leftovers.Removed;
                for (const std::string& name : leftovers.Kept)
                    run.LeftoversKept.push_back(path + name);
            } else if (folderError == 0) {
                folderError = subfolder->OpenFailure().Error;
            }
            target = subfolder.get();
        }
        // Every copy they make is published, or dropped by a cancel, before they and the subfolder go.
        Producers producers(*target, publisher, depth, callbacks.CancelRequested, callbacks.FitPicture,
                            callbacks.WriteTags);
        for (std::size_t k = first; k < end; ++k) {
            if (callbacks.CancelRequested && callbacks.CancelRequested()) {
                run.Cancelled = true;
                break;
            }
            if (run.FolderGone)
                break;
            plan.Fill(k, next.Entry);
            progress.Current = &next.Entry;
            progress.Converting = producers.Pending();
            if (callbacks.OnProgress)
                callbacks.OnProgress(progress);
            bool handedIn = false;
            if (folderError != 0) {
                // The subfolder cannot be made (a file has its name, or the output folder went):
                // its entries fail with the reason, and the run goes on with the next folder.
                next.Copy.reset();
                next.Result = EntryResult(folderError == ENOENT ? platform::CopyStatus::TargetDirMissing
                                                                : platform::CopyStatus::Other,
                                          folderError);
                handedIn = publisher.Put(k, next);
            } else if (update && update->Plan.Steps[k].Action != core::UpdateAction::Copy) {
                next.Copy.reset();
                next.Result = EntryResult{};
                const auto failed = updated.RenameFailed.find(k);
                if (failed == updated.RenameFailed.end())
                    next.Result.Status = platform::CopyStatus::Copied;
                else if (failed->second == EEXIST)  // a file that stays has the name
                    next.Result = EntryResult(platform::CopyStatus::TargetExists, EEXIST);
                else
                    next.Result = EntryResult(platform::CopyStatus::Other, failed->second);
                handedIn = publisher.Put(k, next);
            } else {
                handedIn = producers.Submit(k, next);
            }
            if (!handedIn) {
                run.Cancelled = producers.Cancelled();
                break;
            }
            ++submitted;
            publisher.PublishReady();
        }
        // Conversions still running are waited for; a cancel ends them, and only what was ready in
        // list order before them is published.
        if (producers.Finish())
            run.Cancelled = true;
        // After a cancel, what was handed in is published: the entries reached are whole.
        publisher.PublishUpTo(submitted);
        next.Copy.reset();
        target = &folder;
        // A folder this run made and put nothing into is not left behind; rmdir takes only an empty one.
        if (made && run.Copied == copiedBefore) {
            subfolder.reset();
            platform::RemoveEmptyFolder(path);
        }
    }
    publisher.Stop();

    if (update && folder.IsOpen() && !run.FolderGone)
        run.OrderError = PutCopiesInOrder(folder.Fd(), folder.Medium(), plan);
    playlist.Write(folder, journal, run);
    EndRun(folder, journal, progress, callbacks, run, &plan, info.Verify ? &verify : nullptr);
    return run;
}

}  // namespace sortena
