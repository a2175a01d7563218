// The executor: ExecutePlan runs a plan's stages in order. It opens the output folder, removes what
// a killed run left there and checks the room again; hands every entry to the producers
// (Producers), whose copies the publisher names in list order (OrderedPublisher); at each
// published entry counts it, journals it for undo and tells the callbacks; and ends the run with
// the playlist and the flush (RunEnd). A plan with subfolders fills them one after another, each
// made when its first entry comes and opened as an output folder of its own.
#include "core/CopyPlan.h"

#include "core/OrderedPublisher.h"
#include "core/Producers.h"
#include "core/RunEnd.h"
#include "core/RunJournal.h"
#include "core/RunVerify.h"
#include "platform/PlanProbe.h"
#include "platform/System.h"

#include <memory>

namespace sortena {

namespace {

// How many entries may be made ahead of the one being published.
constexpr std::size_t PublishQueueDepth = 64;

}  // namespace

RunResult ExecutePlan(const CopyPlan& plan, const RunCallbacks& callbacks)
{
    const PlanInfo& info = plan.Info;
    const std::size_t count = plan.Size();
    RunResult run;
    platform::OutputFolder folder(info.OutputDir);
    folder.HashEveryByte(info.Verify);
    if (folder.IsOpen()) {
        platform::Leftovers leftovers = folder.RemoveLeftovers();
        run.LeftoversRemoved = leftovers.Removed;
        for (const std::string& name : leftovers.Kept)
            run.LeftoversKept.push_back(info.OutputDir + name);
        // Measured again: the leftovers are gone, and time has passed since the plan was made.
        const platform::FreeSpace space = folder.Space();
        if (NeedsMoreSpace(info, space)) {
            run.Refusal = SpaceRefusalText(info.BytesToWrite, space.Available);
            return run;
        }
    }
    run.Results.reserve(count);
    RunJournal journal(info.OutputDir);
    run.JournalPath = journal.Path();
    RunPlaylist playlist(info);
    RunVerify verify(info);
    RunProgress progress;
    progress.Total = count;
    progress.BytesTotal = plan.TotalBytes();

    // The folder the entries being published go in: the output folder, or the subfolder at hand.
    platform::OutputFolder* target = &folder;
    OrderedPublisher publisher(PublishQueueDepth, [&](std::size_t, Production& p) {
        // The folder itself went away: the entries after it are not reached, as after a cancel.
        if (run.FolderGone)
            return;
        const PlanEntry& e = p.Entry;
        EntryResult result = p.Result;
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
            journal.Note(e.Target, replacing, made);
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
        Producers producers(*target, publisher, PublishQueueDepth, callbacks.CancelRequested, callbacks.FitPicture,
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

    playlist.Write(folder, journal, run);
    EndRun(folder, journal, progress, callbacks, run, &plan, info.Verify ? &verify : nullptr);
    return run;
}

}  // namespace sortena
