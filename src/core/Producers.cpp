#include "core/Producers.h"

#include <optional>

namespace sortena {

namespace {

// What the run reports for an entry the plan already ruled out.
std::optional<platform::CopyStatus> FinalStatus(PlanStatus status)
{
    using platform::CopyStatus;
    switch (status) {
    case PlanStatus::NameNotAllowed: return CopyStatus::NameNotAllowed;
    case PlanStatus::NameNotAllowedOnMedium: return CopyStatus::NameNotAllowedOnMedium;
    case PlanStatus::TooLargeForMedium: return CopyStatus::FileTooLarge;
    case PlanStatus::WouldDestroySource: return CopyStatus::WouldDestroySource;
    default: return std::nullopt;
    }
}

}  // namespace

Producers::Producers(platform::OutputFolder& folder, OrderedPublisher& publisher)
    : folder_(folder), publisher_(publisher)
{
}

bool Producers::Submit(std::size_t pos, Production& production)
{
    const PlanEntry& e = production.Entry;
    production.Copy.reset();
    production.Result = EntryResult{};
    if (std::optional<platform::CopyStatus> final = FinalStatus(e.Status)) {
        production.Result.Status = *final;
    } else if (!platform::NameFitsMedium(e.TargetName, folder_.Medium().Family)) {  // also for an unprobed plan
        production.Result.Status = platform::CopyStatus::NameNotAllowedOnMedium;
    } else {
        production.Copy = plain_.Produce(e, folder_, production.Result);
    }
    return publisher_.Put(pos, production);
}

}  // namespace sortena
