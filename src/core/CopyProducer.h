// Making a copy's bytes. A producer makes an entry's copy ready to be given its name: today the
// plain copy (PlainCopy); next a copy with its tags rewritten, a conversion, a fitted picture, each
// written into a temporary the output folder gives it. Producers may run on threads of their own,
// several entries at a time; what they make is published in list order (OrderedPublisher), and
// which producer makes an entry is decided in one place (Producers).
#pragma once

#include "core/CopyPlan.h"

#include <memory>

namespace sortena {

// An entry's copy, made and waiting for its name. One that is dropped unpublished leaves nothing.
class MadeCopy {
public:
    virtual ~MadeCopy() = default;
    // Gives the copy the entry's target name in the folder: on the publishing thread, in list order.
    // With failIfExists a name that is taken is kept. made receives what the copy is once published.
    virtual EntryResult Publish(platform::OutputFolder& folder, const PlanEntry& entry, bool failIfExists,
                                platform::MadeFile* made) = 0;
};

class CopyProducer {
public:
    virtual ~CopyProducer() = default;
    // Makes the entry's copy; null, with failure set, when it cannot be made (the failure is then
    // the entry's result). Safe to call for several entries at once.
    virtual std::unique_ptr<MadeCopy> Produce(const PlanEntry& entry, platform::OutputFolder& folder,
                                              EntryResult& failure) = 0;
};

}  // namespace sortena
