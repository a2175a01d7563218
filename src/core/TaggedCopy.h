// The copy with its tags rewritten: the source's bytes go into an unnamed file of ours, the tags
// are written there, and the output folder publishes it as any copy, so that the medium gets the
// copy whole and tagged or not at all, and is written once. A file whose tags cannot be written is
// copied as it is, with a status of its own (CopiedUntagged) that says why.
#pragma once

#include "core/CopyProducer.h"
#include "core/PlainCopy.h"

namespace sortena {

// Writes the entry's tags (entry.Tags) into the open copy fd; a converted copy is tagged here too.
// Empty when they were written or nothing applied; otherwise why not, in the user's language, with
// changed (when given) set where a write broke off and the file may no longer be whole.
std::string TagCopy(CopyTagWriter writer, int fd, const PlanEntry& entry, bool* changed = nullptr);

// A copy published by another (made) whose result becomes CopiedUntagged with the reason.
std::unique_ptr<MadeCopy> Untagged(std::unique_ptr<MadeCopy> made, std::string reason);

class TaggedCopy final : public CopyProducer {
public:
    explicit TaggedCopy(CopyTagWriter writer) : writer_(writer) {}

    std::unique_ptr<MadeCopy> Produce(const PlanEntry& entry, platform::OutputFolder& folder,
                                      EntryResult& failure) override;

private:
    CopyTagWriter writer_;
    PlainCopy plain_;
};

}  // namespace sortena
