/*
 * Plans and carries out an update in place of a plan's output folder, and words the messages
 * around it. PlanFolderUpdate matches the folder's files against the run journals to learn which
 * are copies of ours, looks at each source as it is now, and leaves the choice of step to
 * core::PlanUpdate. ApplyUpdate then takes that FolderUpdate with the same CopyPlan, since steps
 * and sources are matched to plan entries by index alone. It removes first and renames second, and
 * leaves the Copy steps to its caller. What it journals is what a later PlanFolderUpdate reads as
 * proof.
 */
#include "core/UpdateRun.h"

#include "core/ErrorText.h"
#include "core/RunJournal.h"
#include "core/Translate.h"
#include "platform/EntryReorder.h"
#include "platform/FileHandle.h"
#include "platform/Medium.h"
#include "platform/RenameSet.h"
#include "platform/Temporaries.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena {

namespace {

std::int64_t MtimeNs(const struct stat& st) { return platform::TimeNs(st.st_mtim); }

// A journal's record that may prove a file of the folder ours, with how strictly.
struct Candidate {
    // Points into the run records that PlanFolderUpdate holds, so a Candidate is good only while
    // that vector lives unchanged.
    const JournalEntry* Entry = nullptr;
    bool BeforeRename = false;  // recorded before its rename: its status-change time changed since
};

}  // namespace

// The recipe is part of a source's state, so a copy made with other settings does not pass for the
// one wanted now. Convert wins over Fit when both are set, and each tag adds its part only when
// asked for: a plain copy with track 3 of 12 gives "copy track 3/12".
std::string CopyRecipe(const PlanEntry& entry)
{
    std::string recipe = "copy";
    if (entry.Convert)
        recipe = "convert " + std::string(FormatExtension(*entry.Convert)) + " " + std::to_string(entry.Quality);
    else if (entry.Fit)
        recipe = "fit " + std::to_string(entry.Fit->Width) + "x" + std::to_string(entry.Fit->Height);
    // The tags hold the copy's place in the run: a tagged copy whose place or count changed is made
    // again, never renamed with the old number in its tags.
    const CopyTagRequest& tags = entry.Tags;
    if (tags.TrackNumber > 0)
        recipe += " track " + std::to_string(tags.TrackNumber) + "/" + std::to_string(tags.TrackTotal);
    if (!tags.TitleNumber.empty())
        recipe += " title " + tags.TitleNumber;
    if (tags.Id3v23)
        recipe += " id3v23";
    return recipe;
}

FolderUpdate PlanFolderUpdate(const CopyPlan& plan, bool keepRemoved, bool finishKilled)
{
    FolderUpdate update;
    const std::string& dir = plan.Info.OutputDir;
    // If the folder cannot be opened, the list of files stays empty and FolderOpen stays false,
    // but the entries are still planned, as if nothing were there.
    platform::FileHandle folder(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<core::FolderFile> files;
    if (folder.Get() >= 0) {
        update.FolderOpen = true;
        if (finishKilled) {
            platform::FinishRenames(folder.Get());
            platform::FinishOrder(folder.Get());
        }
        char resolved[PATH_MAX];
        // Journals are matched by exact text, so links in the path are resolved and the path is
        // closed with one slash. The slash also keeps "/out/" from matching a target in "/out2/".
        // Where realpath fails, the path is used as given.
        std::string real = realpath(dir.c_str(), resolved) ? std::string(resolved) : dir;
        if (!real.ends_with('/'))
            real += '/';
        const std::string medium = platform::MediumIdentity(folder.Get());
        const platform::IdentityRules rules = platform::RulesFor(platform::DescribeMedium(folder.Get(), false));

        // Newest run first, and in a run its last record of a name first: the first that still
        // matches the file is what the file is.
        const std::vector<RunRecord> runs = KnownRuns();
        std::unordered_map<std::string, std::vector<Candidate>> byName;
        for (const RunRecord& run : runs) {
            // One mount point can hold different media at different times, so the path alone does
            // not tie a run to this folder. A run that recorded no medium is accepted on its path,
            // and the file checks below still have to hold. The journal of a run still going is
            // left out.
            if (run.Running || run.OutputDir != real || (!run.Medium.empty() && !platform::SameMedium(run.Medium, medium)))
                continue;
            for (auto it = run.Entries.rbegin(); it != run.Entries.rend(); ++it) {
                const JournalEntry& e = *it;
                // ApplyUpdate writes the Remove record before it unlinks, so such a record does
                // not prove the file is gone. Skipping it lets an older record still claim a copy
                // whose removal failed.
                if (e.Kind == JournalKind::Remove || !e.Target.starts_with(real))
                    continue;
                const std::string name = e.Target.substr(real.size());
                // Only files directly in the folder count: with "/out/", the target "/out/a.mp3"
                // gives "a.mp3", while "/out/sub/a.mp3" is passed over.
                if (name.empty() || name.find('/') != std::string::npos)
                    continue;
                byName[name].push_back({&e, e.Kind == JournalKind::Renaming});
            }
        }
        for (const std::string& name : platform::EntryNames(folder.Get())) {
            if (name.starts_with(platform::TemporaryPrefix))
                continue;  // our temporaries and working folders: never an entry's copy
            core::FolderFile file{name, std::nullopt};
            struct stat st;
            const auto found = byName.find(name);
            // Links are not followed, so a symbolic link is never taken for one of our copies,
            // even when it points to one.
            if (found != byName.end() && fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode)) {
                for (const Candidate& c : found->second) {
                    platform::IdentityRules held = rules;
                    // A Renaming record holds the status-change time from before the rename, and
                    // the rename itself changes it. Comparing it would disown each file whose run
                    // was killed before its Rename record was written. The other checks stay as
                    // strict as the medium allows.
                    held.Ctime = held.Ctime && !c.BeforeRename;
                    if (!platform::LooksAsMade(st, c.Entry->Made, held))
                        continue;
                    // A copy without its source recorded is ours, made from nothing an entry has.
                    file.Made = c.Entry->Source.value_or(core::SourceState{});
                    update.Ours.emplace(name, OurCopy{c.Entry->Made, c.Entry->Source});
                    break;
                }
            }
            // A file that no record proves is listed too, with Made empty, so that the planner
            // knows its name is taken.
            files.push_back(std::move(file));
        }
    }

    std::vector<core::UpdateTarget> targets;
    targets.reserve(plan.Size());
    update.Sources.reserve(plan.Size());
    PlanEntry e;
    for (std::size_t k = 0; k < plan.Size(); ++k) {
        plan.Fill(k, e);
        core::SourceState source{e.Source, 0, 0, CopyRecipe(e)};
        struct stat st;
        if (stat(e.Source.c_str(), &st) == 0) {
            source.Size = static_cast<std::uint64_t>(st.st_size);
            source.MtimeNs = MtimeNs(st);
        } else {
            source.MtimeNs = -1;  // matches no copy: the entry is copied, and fails as in any run
        }
        // Pushed for each entry, readable or not, so that Sources[k] belongs to plan entry k. This
        // copy has to come before the move into targets below.
        update.Sources.push_back(source);
        // An entry whose name another entry takes first keeps a name no file has: it is tried as a
        // copy, and the guard refuses it as in any run.
        const std::string name = e.Status == PlanStatus::DuplicateTarget ? std::string("/") + std::to_string(k) : e.TargetName;
        // For a duplicate at entry 3 the name is "/3": no file name can hold a slash, and the
        // index keeps two such entries apart.
        targets.push_back({name, std::move(source)});
    }
    update.Plan = core::PlanUpdate(targets, files, keepRemoved);
    // An entry whose source cannot be looked at now (a library disk not mounted) is not copied; its
    // copy stays rather than leave the entry with none.
    std::unordered_map<std::string_view, bool> unseen;
    // The keys are views of the paths in update.Sources, which must not change while unseen is in
    // use.
    for (const core::SourceState& s : update.Sources) {
        if (s.MtimeNs == -1)
            unseen.emplace(s.Path, true);
    }
    if (!unseen.empty()) {
        std::erase_if(update.Plan.Removed, [&](const std::string& name) {
            const auto ours = update.Ours.find(name);
            // Only a copy whose journal names one of the unseen sources moves from Removed to
            // Kept. One with no recorded source cannot be tied to an entry and stays in Removed.
            if (ours == update.Ours.end() || !ours->second.Source || !unseen.contains(ours->second.Source->Path))
                return false;
            update.Plan.Kept.push_back(name);
            return true;
        });
    }
    return update;
}

UpdateDone ApplyUpdate(int dirFd, const CopyPlan& plan, const FolderUpdate& update, RunJournal& journal,
                       const platform::RenameStepHook& beforeStep)
{
    UpdateDone done;
    const platform::IdentityRules rules = platform::RulesFor(platform::DescribeMedium(dirFd, false));

    // Only a copy still as its journal recorded it, content and all, goes.
    for (const std::string& name : update.Plan.Removed) {
        const auto ours = update.Ours.find(name);
        bool same = false;
        if (ours != update.Ours.end()) {
            // The name may have become something else since the plan: O_NOFOLLOW refuses a link,
            // and O_NONBLOCK keeps the open from waiting on a pipe.
            platform::FileHandle fd(openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            struct stat st;
            same = fd.Get() >= 0 && fstat(fd.Get(), &st) == 0 && platform::StillAsMade(fd.Get(), st, ours->second.Made, rules);
        }
        if (!same) {
            done.NotRemoved.push_back(name);
            continue;
        }
        journal.NoteUpdate(JournalKind::Remove, name, ours->second.Made, nullptr);
        if (unlinkat(dirFd, name.c_str(), 0) == 0)
            done.Removed.push_back(name);
        else
            done.NotRemoved.push_back(name);
    }

    std::vector<platform::RenameRequest> requests;
    std::vector<std::size_t> entries;
    PlanEntry e;
    for (std::size_t k = 0; k < plan.Size(); ++k) {
        const core::UpdateStep& step = update.Plan.Steps[k];
        if (step.Action == core::UpdateAction::Copy)
            continue;
        plan.Fill(k, e);
        // Ours is keyed by the names found at planning time, so a copy to be renamed is looked up
        // by its old name.
        const std::string& name = step.Action == core::UpdateAction::Rename ? step.From : e.TargetName;
        const auto ours = update.Ours.find(name);
        if (ours == update.Ours.end())
            continue;
        if (step.Action == core::UpdateAction::Keep) {
            journal.NoteUpdate(JournalKind::Keep, name, ours->second.Made, &update.Sources[k]);
            continue;
        }
        // The record goes under the new name but with the state from before the rename. All of
        // these are written before RenameAll starts, so a run killed part way leaves proof for the
        // files already moved.
        journal.NoteUpdate(JournalKind::Renaming, e.TargetName, ours->second.Made, &update.Sources[k], step.From);
        requests.push_back({step.From, e.TargetName});
        // Keeps the plan index of each request: with the steps Keep, Rename, Copy, Rename, entries
        // is {1, 3}.
        entries.push_back(k);
    }
    // The renames go as one set because a new name may still belong to another file in it: with
    // 01.mp3 and 02.mp3 trading names, neither could simply go first.
    const std::vector<platform::RenameResult> renamed = platform::RenameAll(dirFd, requests, beforeStep);
    for (std::size_t i = 0; i < renamed.size(); ++i) {
        const std::size_t k = entries[i];
        if (renamed[i].Outcome != platform::RenameOutcome::Done) {
            // A rename not done may carry no errno; EEXIST stands in, so that a failure is never
            // stored as 0.
            done.RenameFailed[k] = renamed[i].Error != 0 ? renamed[i].Error : EEXIST;
            continue;
        }
        // The rename gave the file a new status-change time: the journal keeps the one it has now.
        platform::MadeFile made = update.Ours.at(requests[i].From).Made;
        struct stat st;
        if (fstatat(dirFd, requests[i].To.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            platform::TakeStat(st, rules, made);
        // Journals are read from the last record back, so this one is met before the Renaming
        // record of the same name, and its status-change time can be compared again.
        journal.NoteUpdate(JournalKind::Rename, requests[i].To, made, &update.Sources[k], requests[i].From);
    }
    return done;
}

// Does nothing and returns 0 on a medium that does not keep entry order. The names come from the
// plan, not from the folder, so the list may hold an entry whose copy was not made.
int PutCopiesInOrder(int dirFd, const platform::MediumInfo& medium, const CopyPlan& plan)
{
    if (!platform::KeepsEntryOrder(medium))
        return 0;
    std::vector<std::string> wanted;
    wanted.reserve(plan.Size());
    PlanEntry e;
    for (std::size_t k = 0; k < plan.Size(); ++k) {
        plan.Fill(k, e);
        wanted.push_back(e.TargetName);
    }
    return platform::PutInOrder(dirFd, wanted, platform::ShowsEntryOrderNow(medium)).Error;
}

std::string UpdateStepText(const core::UpdateStep& step, const std::string& newName)
{
    switch (step.Action) {
    case core::UpdateAction::Keep: return Tr("UpdateRun", "そのまま");
    case core::UpdateAction::Rename:
        return Substitute(Tr("UpdateRun", "名前を変更 (%1 → %2)"), {step.From, newName});
    case core::UpdateAction::Copy: break;
    }
    return Tr("UpdateRun", "コピー");
}

std::string_view UpdateActionKey(core::UpdateAction action)
{
    switch (action) {
    case core::UpdateAction::Keep: return "keep";
    case core::UpdateAction::Rename: return "rename";
    case core::UpdateAction::Copy: break;
    }
    return "copy";
}

std::string UpdateRefusalText(const PlanRequest& request)
{
    // PlanFolderUpdate passes over journal targets below a subfolder, so copies split into folders
    // would not be recognised as ours.
    if (request.Layout.FolderSize == 0)
        return {};
    return Tr("UpdateRun", "コピーをフォルダに分けるとき (1フォルダの最大ファイル数) は、出力先を更新できません。"
                           "更新するときは最大ファイル数を 0 (制限なし) にしてください。");
}

std::string UpdateCountsText(const core::UpdatePlan& plan)
{
    return Substitute(Tr("UpdateRun", "そのまま %1 件、名前を変更 %2 件、コピー %3 件、削除 %4 件"),
                      {std::to_string(plan.Count(core::UpdateAction::Keep)),
                       std::to_string(plan.Count(core::UpdateAction::Rename)),
                       std::to_string(plan.Count(core::UpdateAction::Copy)), std::to_string(plan.Removed.size())});
}

// The counts come from what the run did, not from what was planned. A refusal replaces the whole
// text.
std::string UpdateSummaryText(const CopyPlan& plan, const RunResult& run)
{
    if (!run.Refusal.empty())
        return run.Refusal;
    std::string text = Substitute(Tr("UpdateRun", "出力先を更新しました: そのまま %1 件、名前を変更 %2 件、コピー %3 件、削除 %4 件。"),
                                  {std::to_string(run.Kept), std::to_string(run.Renamed), std::to_string(run.Copied),
                                   std::to_string(run.Removed.size())}) + "\n";
    if (run.Cancelled)
        text += Tr("UpdateRun", "中止しました。") + "\n";
    if (run.Failed > 0) {
        text += Tr("UpdateRun", "%n 件はコピーも名前の変更もできませんでした:", nullptr, run.Failed) + "\n";
        PlanEntry e;
        std::size_t told = 0;
        // Names at most five failures, though the line above gives the full count: with 8 failed,
        // it says 8 and lists the first 5 in plan order.
        for (std::size_t k = 0; k < run.Results.size() && told < 5; ++k) {
            if (run.Results[k].Ok())
                continue;
            plan.Fill(k, e);
            text += e.TargetName + ": " + ResultText(run.Results[k]) + "\n";
            ++told;
        }
    }
    if (!run.NotRemoved.empty())
        text += Tr("UpdateRun", "%n 件のコピーは、計画の後で変更されたため削除しませんでした。", nullptr, run.NotRemoved.size()) + "\n";
    if (run.OrderError != 0)
        text += Substitute(Tr("UpdateRun", "出力先のファイルをリストの順に並べ直せませんでした (%1)。"), {ErrorText(run.OrderError)}) + "\n";
    if (run.FlushError != 0)
        text += Substitute(Tr("UpdateRun", "出力先への書き込みを最後まで終えられませんでした (%1)。"), {ErrorText(run.FlushError)}) + "\n";
    return text;
}

// Built from the plan alone, before anything is changed. UpdateCountsText ends without a full
// stop, so one is added here.
std::string UpdateConfirmText(const std::string& outputDir, const core::UpdatePlan& plan)
{
    std::string text = Substitute(Tr("UpdateRun", "出力先「%1」をリストに合わせて更新します。"), {outputDir}) + "\n" +
                       UpdateCountsText(plan) + Tr("UpdateRun", "。") + "\n";
    if (!plan.Removed.empty())
        text += Tr("UpdateRun", "リストから外れたコピー %n 件を削除します。", nullptr, plan.Removed.size()) + "\n";
    if (!plan.Kept.empty())
        text += Tr("UpdateRun", "リストから外れたコピー %n 件は残します。", nullptr, plan.Kept.size()) + "\n";
    // Files of the same name that are not copies this program can prove its own (another machine's
    // run, the user's): said before, since the guard then refuses those entries.
    const auto conflicts = static_cast<std::size_t>(
        std::count_if(plan.Steps.begin(), plan.Steps.end(), [](const core::UpdateStep& s) { return s.Conflict; }));
    if (conflicts > 0)
        text += Tr("UpdateRun", "%n 件は、同じ名前のファイルがすでに出力先にあります (このツールが作ったと確かめられないファイルは、名前を変えることも削除することもしません)。",
                   nullptr, conflicts) + "\n";
    text += Tr("UpdateRun", "更新しますか?");
    return text;
}

}  // namespace sortena
