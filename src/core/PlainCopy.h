// The plain copy: the source's bytes as they are, with its permission bits and times.
#pragma once

#include "core/CopyProducer.h"

namespace sortena {

// Three ways. Inline, it makes nothing ahead: the output folder copies and names the file in one step
// at its turn to be published, as a large file is copied (one at a time, the disk's whole speed for
// each). Ahead (Producers runs it so for small files on several threads, where the folder allows
// it), it copies into an unnamed file that gets its name at its turn. Named ahead (for small files
// where a copy is written under its own name: FAT, exFAT, FUSE), the copy's name is made at once on
// the publishing thread, in list order, which is the order the folder keeps (Name); its bytes are
// written on a pool thread (Fill), and it is ended at its turn.
class PlainCopy final : public CopyProducer {
public:
    explicit PlainCopy(bool ahead = false) : ahead_(ahead) {}
    std::unique_ptr<MadeCopy> Produce(const PlanEntry& entry, platform::OutputFolder& folder,
                                      EntryResult& failure) override;

    // Null, with failure set, when the copy cannot be made; a name found taken is told at its turn.
    static std::unique_ptr<MadeCopy> Name(const PlanEntry& entry, platform::OutputFolder& folder,
                                          EntryResult& failure);
    // Writes a copy Name made, on any thread; a failure is the entry's result when it is published.
    static void Fill(MadeCopy& named, platform::OutputFolder& folder);

private:
    bool ahead_;
};

}  // namespace sortena
