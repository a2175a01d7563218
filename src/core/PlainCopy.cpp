/*
 * Makes plain copies through the output folder, either wholly at their turn or ahead of it.
 * Produce returns a PendingCopy, which leaves all the work to Publish, or a CopiedAhead, which
 * owns a copy the folder has begun and only ends it there. Name and Fill split the second way into
 * naming and writing.
 */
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

class CopiedAhead final : public MadeCopy {
public:
    explicit CopiedAhead(std::unique_ptr<platform::AheadCopy> copy) : copy_(std::move(copy)) {}
    EntryResult Publish(platform::OutputFolder& folder, const PlanEntry& entry, bool failIfExists,
                        platform::MadeFile* made) override
    {
        return folder.Publish(*copy_, entry.TargetName, failIfExists, entry.Hints, made);
    }
    platform::AheadCopy& Copy() { return *copy_; }

private:
    std::unique_ptr<platform::AheadCopy> copy_;
};

}  // namespace

std::unique_ptr<MadeCopy> PlainCopy::Produce(const PlanEntry& entry, platform::OutputFolder& folder,
                                             EntryResult& failure)
{
    // The folder has not been asked for anything yet, so failure stays untouched and an error
    // comes out of Publish instead.
    if (!ahead_)
        return std::make_unique<PendingCopy>();
    std::unique_ptr<platform::AheadCopy> copy = folder.MakeAhead(entry.Source, entry.TargetName, entry.Hints, failure);
    if (!copy)
        return nullptr;
    return std::make_unique<CopiedAhead>(std::move(copy));
}

std::unique_ptr<MadeCopy> PlainCopy::Name(const PlanEntry& entry, platform::OutputFolder& folder, EntryResult& failure)
{
    std::unique_ptr<platform::AheadCopy> copy = folder.NameAhead(entry.Source, entry.TargetName, entry.Hints, failure);
    if (!copy)
        return nullptr;
    return std::make_unique<CopiedAhead>(std::move(copy));
}

void PlainCopy::Fill(MadeCopy& named, platform::OutputFolder& folder)
{
    // The cast is unchecked: named has to be a CopiedAhead, as Name returns. A PendingCopy passed
    // here would be undefined behaviour.
    folder.FillAhead(static_cast<CopiedAhead&>(named).Copy());
}

}  // namespace sortena
