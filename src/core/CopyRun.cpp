// The executor: ExecutePlan runs a plan's stages in order. It opens the output folder, removes what
// a killed run left there and checks the room again; hands every entry to the producers
// (Producers), whose copies the publisher names in list order (OrderedPublisher); at each
// published entry counts it, journals it for undo and tells the callbacks; and ends the run with
// the playlist and the flush (RunEnd).
#include "core/CopyPlan.h"

#include "core/OrderedPublisher.h"
#include "core/Producers.h"
#include "core/RunEnd.h"
#include "core/RunJournal.h"
#include "core/RunVerify.h"
#include "platform/PlanProbe.h"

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
            result = p.Copy->Publish(folder, e, !info.Overwrite, &made);
        }
        if (result.Ok()) {
            // Read back after the final flush: before it, the medium may not hold the copy yet.
            if (info.Verify)
                verify.Add(run.Results.size(), e.TargetName, made, result.Bytes);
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
    Producers producers(folder, publisher, PublishQueueDepth, callbacks.CancelRequested, callbacks.FitPicture,
                        callbacks.WriteTags);

    Production next;
    std::size_t submitted = 0;
    for (std::size_t k = 0; k < count; ++k) {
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
        if (!producers.Submit(k, next)) {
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
    publisher.Stop();

    playlist.Write(folder, journal, run);
    EndRun(folder, journal, progress, callbacks, run, &plan, info.Verify ? &verify : nullptr);
    return run;
}

}  // namespace sortena
