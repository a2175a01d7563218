// The converted copy: ffmpeg makes it from the source into an unnamed file of ours, and the output
// folder publishes that file under the entry's name as it publishes any copy (whole or not at all,
// the guard held), with the source's permission bits and times. Conversions take a core each, so
// Producers runs them on threads of their own.
#pragma once

#include "core/CopyProducer.h"

#include <string>

namespace sortena {

// An unnamed file in the system's temporary folder, open for reading and writing; -1 with errno.
int UnnamedTemporary();
// A copy made into the unnamed file fd (which it closes): published as any copy, under the entry's name.
std::unique_ptr<MadeCopy> MadeInto(int fd);

class AudioConversion final : public CopyProducer {
public:
    // converter: ffmpeg's path (FindConverter()); empty fails every entry as ConverterMissing.
    AudioConversion(std::string converter, const platform::CancelSignal& cancel);

    std::unique_ptr<MadeCopy> Produce(const PlanEntry& entry, platform::OutputFolder& folder,
                                      EntryResult& failure) override;

private:
    std::string converter_;
    const platform::CancelSignal& cancel_;
};

}  // namespace sortena
