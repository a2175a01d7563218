// Bringing an output folder that an earlier run filled up to date with the list as it is now: for
// each entry, whether its copy is already there under its name (keep), there under another name
// (rename), or has to be made (copy); and which copies of ours no entry wants any more. Only the
// files this program provably made are renamed or removed; the caller says which those are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sortena::core {

// The source a copy is made from, as it was when the copy was made, or as it is now, with the
// recipe the copy is made by (CopyRecipe): a copy matches only when both are the same.
struct SourceState {
    std::string Path;
    std::uint64_t Size = 0;
    std::int64_t MtimeNs = 0;
    std::string Recipe;

    friend bool operator==(const SourceState&, const SourceState&) = default;
};

// One entry of the list: the name its copy gets and its source now.
struct UpdateTarget {
    std::string Name;
    SourceState Source;
};

// One file in the output folder. Made is set only when this program provably made it, from that
// source; any other file is the user's.
struct FolderFile {
    std::string Name;
    std::optional<SourceState> Made;
};

enum class UpdateAction {
    Keep,    // the copy is there under its name
    Rename,  // the copy is there under From
    Copy,    // no copy of the source as it is now: made anew
};

struct UpdateStep {
    UpdateAction Action = UpdateAction::Copy;
    std::string From;       // for Rename: the name the copy has now
    bool Conflict = false;  // a file that stays (the user's, or a kept copy of ours) has the name:
                            // the overwrite guard decides, as for any copy
};

struct UpdatePlan {
    std::vector<UpdateStep> Steps;     // one per target, in the list's order
    std::vector<std::string> Removed;  // copies of ours to remove before the renames and copies
    std::vector<std::string> Kept;     // copies of ours no entry wants that stay (keepRemoved)
    std::size_t Count(UpdateAction action) const;
};

// A copy of ours matches an entry when it was made from the same path with the same size and time
// the source has now, by the same recipe. Keeps are settled before renames, so that no entry takes another's copy that
// is already in place. A copy of ours no entry takes is removed, unless keepRemoved and its source
// left the list; one whose source is still in the list is stale and goes all the same. Target names
// must be distinct.
UpdatePlan PlanUpdate(const std::vector<UpdateTarget>& targets, const std::vector<FolderFile>& folder,
                      bool keepRemoved);

}  // namespace sortena::core
