// What a planned copy run will do with each entry, in words for the user: the preview window and
// the command-line runner show the same texts.
#pragma once

#include "core/CopyPlan.h"

#include <string>

namespace sortena {

// The entry's status in the user's language, saying what the run will do with it ("コピーします", ...).
// A duplicate target names the number of the entry that takes the name first, a conflict with a
// later entry's source that entry's number.
std::string PlanStatusText(const CopyPlan& plan, const PlanEntry& entry);

// What becomes of the copy for the device: "変換 (flac → mp3)", "画像を合わせる (1920×1080)"; empty
// for a copy made as it is.
std::string DeviceText(const PlanEntry& entry);
// The tags a copy gets, for the preview: "［タグ: トラック 3/12、タイトル「003 …」、ID3v2.3］"; empty for none.
std::string TagsText(const CopyTagRequest& tags);

// How many of the plan's entries the run will write.
std::size_t CountToBeCopied(const CopyPlan& plan);

// For a probed plan whose output folder's medium does not tell its free space (some FUSE mounts):
// that the run starts all the same, unsure that the copies fit; empty otherwise.
std::string PlanSpaceWarning(const PlanInfo& info);

// For a probed plan whose copies do not fit into the output folder's free space: the run's refusal;
// empty when they fit (or nothing is known).
std::string PlanSpaceRefusal(const PlanInfo& info);

}  // namespace sortena
