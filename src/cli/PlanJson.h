// The plan of a run, or its results, as one JSON object: "output_dir", "overwrite" and "entries",
// one object per entry in list order.
#pragma once

#include "CopyPlan.h"

#include <string>

namespace sortena::cli {

// "status" is the plan's: ready, exists, source-missing, not-regular, name-not-allowed or
// duplicate-target (with "duplicate_of", the index of the entry that takes the name first).
std::string PlanJson(const CopyPlan& plan);

// "status" is copied or failed; a failed entry has "reason" (a short key) and "message" (in
// Japanese). Entries the run did not reach (it was interrupted) are failed with reason "cancelled".
std::string RunJson(const CopyPlan& plan, const RunResult& run);

}  // namespace sortena::cli
