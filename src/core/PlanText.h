// What a planned copy run will do with each entry, in words for the user: the preview window and
// the command-line runner show the same texts.
#pragma once

#include "CopyPlan.h"

#include <string>

namespace sortena {

// True when the run will write this entry's target: it is ready, or the overwrite guard is off and
// the name it takes is already in use (a file there, or an earlier entry of the run).
bool WillBeCopied(const CopyPlan& plan, const PlanEntry& entry);

// The entry's status in Japanese, saying what the run will do with it ("コピーします", ...).
// A duplicate target names the number of the entry that takes the name first.
std::string PlanStatusText(const CopyPlan& plan, const PlanEntry& entry);

}  // namespace sortena
