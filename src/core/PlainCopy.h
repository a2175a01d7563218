// The plain copy: the source's bytes as they are, with its permission bits and times.
#pragma once

#include "core/CopyProducer.h"

namespace sortena {

// Makes nothing ahead: the output folder copies and names the file in one step at its turn to be
// published, which is the fastest way there is (a clone, or copy_file_range into an unnamed file),
// and on FAT and exFAT, where a copy is written under its own name, the only one that keeps the
// folder in list order.
class PlainCopy final : public CopyProducer {
public:
    std::unique_ptr<MadeCopy> Produce(const PlanEntry& entry, platform::OutputFolder& folder,
                                      EntryResult& failure) override;
};

}  // namespace sortena
