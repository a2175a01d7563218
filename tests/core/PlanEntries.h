// Every entry of a plan with its names, for tests that look at many of them.
#pragma once

#include "core/CopyPlan.h"

#include <vector>

namespace sortena::testing {

inline std::vector<PlanEntry> EntriesOf(const CopyPlan& plan)
{
    std::vector<PlanEntry> entries(plan.Size());
    for (std::size_t k = 0; k < plan.Size(); ++k)
        plan.Fill(k, entries[k]);
    return entries;
}

}  // namespace sortena::testing
