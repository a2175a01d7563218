// The plain copy: the source's bytes as they are, with its permission bits and times.
#pragma once

#include "core/CopyProducer.h"

namespace sortena {

// Two ways. Inline, it makes nothing ahead: the output folder copies and names the file in one step
// at its turn to be published, as a large file is copied (one at a time, the disk's whole speed for
// each), and as on FAT and exFAT, where a copy is written under its own name, the only way that
// keeps the folder in list order. Ahead (Producers runs it so for small files on several threads,
// where the folder allows it), it copies into an unnamed file that gets its name at its turn.
class PlainCopy final : public CopyProducer {
public:
    explicit PlainCopy(bool ahead = false) : ahead_(ahead) {}
    std::unique_ptr<MadeCopy> Produce(const PlanEntry& entry, platform::OutputFolder& folder,
                                      EntryResult& failure) override;

private:
    bool ahead_;
};

}  // namespace sortena
