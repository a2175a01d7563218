// An update in place: the output folder of a plan brought up to date with its list. PlanFolderUpdate
// looks at the folder and the run journals that name it, to know which of its files this program
// made and from what, and plans each entry (core::PlanUpdate); ExecutePlan, given the update, removes
// the copies no entry wants, renames the others into their new names, copies only the rest, and on
// a medium that plays its folders in entry order puts the entries back in the list's order.
#pragma once

#include "core/CopyPlan.h"
#include "core/UpdatePlan.h"
#include "platform/MadeFile.h"
#include "platform/RenameSet.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sortena {

class RunJournal;

// The settings that shape a copy's bytes, as a short text that stays the same from run to run:
// "copy", "convert mp3 2" (the format and its quality), "fit 1920x1080", followed by the tags
// written into it ("copy track 3/12 title 003 id3v23").
std::string CopyRecipe(const PlanEntry& entry);

// A file of the folder that a journal proves to be one of ours.
struct OurCopy {
    platform::MadeFile Made;
    std::optional<core::SourceState> Source;  // none where its journal did not record it
};

struct FolderUpdate {
    core::UpdatePlan Plan;                             // one step per plan entry
    std::vector<core::SourceState> Sources;            // each plan entry's source as it is now
    std::unordered_map<std::string, OurCopy> Ours;     // the folder's files of ours, by name
    bool FolderOpen = false;                           // the folder could be looked at
};

// Plans the update of the plan's output folder. With keepRemoved the copies whose entry left the
// list stay; so does, always, the copy of an entry whose source cannot be looked at now. With finishKilled, what a killed update left (files under our temporary names, or in
// our folder for the order) is first put where it was going, so that the plan sees those files; a
// dry run changes nothing and plans them as copies.
FolderUpdate PlanFolderUpdate(const CopyPlan& plan, bool keepRemoved, bool finishKilled);

// What an update did before its copies: the copies it removed, the renames it could not make
// (by plan entry), with the errno of each.
struct UpdateDone {
    std::vector<std::string> Removed;
    std::vector<std::string> NotRemoved;             // changed since the plan: left
    std::unordered_map<std::size_t, int> RenameFailed;  // plan entry -> errno
};

// Removes, then renames, journalling each step before it is made and each rename once made; notes
// the copies kept in place as ours in this run's journal too. On the folder dirFd.
// beforeStep is called before each step of the renames (tests kill the process there).
UpdateDone ApplyUpdate(int dirFd, const CopyPlan& plan, const FolderUpdate& update, RunJournal& journal,
                       const platform::RenameStepHook& beforeStep = {});

// Where readdir is the order players play in, puts the plan's copies in list order; returns the
// errno that stopped it, or 0.
int PutCopiesInOrder(int dirFd, const platform::MediumInfo& medium, const CopyPlan& plan);

// The preview's and the dry run's word for an entry's step: "そのまま", "名前を変更 (旧名 → 新名)",
// "コピー".
std::string UpdateStepText(const core::UpdateStep& step, const std::string& newName);
// "keep", "rename", "copy".
std::string_view UpdateActionKey(core::UpdateAction action);
// The counts of an update's plan: "そのまま 3 件、名前を変更 2 件、コピー 2 件、削除 1 件".
std::string UpdateCountsText(const core::UpdatePlan& plan);
// What an update did, for the window's message after it: the counts, and what it could not do.
std::string UpdateSummaryText(const CopyPlan& plan, const RunResult& run);
// Why an update of the request's output folder is refused before it is planned; empty when it is not.
// Copies in subfolders of at most N are not updated in place: an update renames within one folder.
std::string UpdateRefusalText(const PlanRequest& request);
// The question before an update: into which folder, what it does, how many copies it removes.
std::string UpdateConfirmText(const std::string& outputDir, const core::UpdatePlan& plan);

}  // namespace sortena
