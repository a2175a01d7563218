#include "core/PlainCopy.h"

namespace sortena {

namespace {

class PendingCopy final : public MadeCopy {
public:
    EntryResult Publish(platform::OutputFolder& folder, const PlanEntry& entry, bool failIfExists,
                        platform::MadeFile* made) override
    {
        return folder.Copy(entry.Source, entry.TargetName, failIfExists, entry.Hints, made);
    }
};

}  // namespace

std::unique_ptr<MadeCopy> PlainCopy::Produce(const PlanEntry&, platform::OutputFolder&, EntryResult&)
{
    return std::make_unique<PendingCopy>();
}

}  // namespace sortena
