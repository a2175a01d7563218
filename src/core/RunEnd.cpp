#include "core/RunEnd.h"

#include "core/Naming.h"
#include "core/Playlist.h"
#include "core/Translate.h"
#include "platform/PlanProbe.h"

#include <algorithm>

namespace sortena {

void RunPlaylist::Add(const PlanEntry& e)
{
    if (info_.PlaylistName.empty())
        return;
    // A copy in a subfolder is listed by its path from the playlist, which is in the output folder.
    std::string name = e.Folder.empty() ? e.TargetName : e.Folder + "/" + e.TargetName;
    // A duplicate replaced an earlier copy of the run: that one's place in the playlist holds.
    if (e.Status != PlanStatus::DuplicateTarget || std::find(names_.begin(), names_.end(), name) == names_.end())
        names_.push_back(std::move(name));
}

void RunPlaylist::Write(platform::OutputFolder& folder, RunJournal& journal, RunResult& run) const
{
    if (names_.empty())
        return;
    const std::string& name = info_.PlaylistName;
    EntryResult result;
    platform::MadeFile made;
    bool replacing = false;
    if (!info_.PlaylistClash.empty()) {
        run.PlaylistError = PlaylistClashText(info_);
        return;
    }
    if (!IsAllowedFileName(name)) {
        result.Status = platform::CopyStatus::NameNotAllowed;
    } else if (!platform::NameFitsMedium(name, folder.Medium().Family)) {
        result.Status = platform::CopyStatus::NameNotAllowedOnMedium;
    } else {
        replacing = info_.Overwrite && platform::PathExists(info_.OutputDir + name);
        result = folder.WriteFile(name, WriteM3u8(names_), !info_.Overwrite, &made);
    }
    if (result.Ok())
        journal.Note(info_.OutputDir + name, replacing, made);
    else
        run.PlaylistError = Substitute(Tr("CopyPlan", "プレイリスト「%1」を作れませんでした: %2"), {name, ResultText(result)});
}

void EndRun(platform::OutputFolder& folder, RunJournal& journal, RunProgress& progress, const RunCallbacks& callbacks,
            RunResult& run, const CopyPlan* plan, const RunVerify* verify)
{
    progress.Current = nullptr;
    // A run that made nothing would only stand in the way of undoing the one before it. An update's
    // renames are kept: undo takes them back, and the next update knows the copies by them.
    const bool changed = run.Copied > 0 || run.Renamed > 0 || !run.Removed.empty();
    if (run.Copied == 0 && run.Renamed == 0) {
        journal.Discard();
        run.JournalPath.clear();
    }
    journal.Finish();
    folder.Finish();
    // A stick pulled out at the done message must hold what the message says was copied.
    bool flushed = false;
    if (changed && folder.Medium().Removable) {
        progress.Flushing = true;
        if (callbacks.OnProgress)
            callbacks.OnProgress(progress);
        run.FlushError = folder.Flush();
        flushed = run.FlushError == 0;
        progress.Flushing = false;
    }
    if (plan && verify) {
        progress.Verifying = true;
        if (callbacks.OnProgress)
            callbacks.OnProgress(progress);
        verify->Check(*plan, folder, flushed, callbacks, run);
        progress.Verifying = false;
    }
    if (callbacks.OnProgress)
        callbacks.OnProgress(progress);
}

}  // namespace sortena
