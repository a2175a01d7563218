// The converted copy: ffmpeg makes it from the source into an unnamed file of ours, and the output
// folder publishes that file under the entry's name as it publishes any copy (whole or not at all,
// the guard held), with the source's permission bits and times. Conversions take a core each, so
// Producers runs them on threads of their own.
#pragma once

#include "core/CopyProducer.h"

#include <string>

struct stat;

namespace sortena {

// Looks at the entry's source (into st) and opens an unnamed file in the system's temporary folder
// for its copy, open for reading and writing; -1 with failure telling why (a missing source, one
// that is not a regular file, no room).
int SourceAndTemporary(const PlanEntry& entry, struct stat& st, EntryResult& failure);
// A copy made into the unnamed file fd (which it closes): published as any copy, under the entry's name.
std::unique_ptr<MadeCopy> MadeInto(int fd);

class AudioConversion final : public CopyProducer {
public:
    // converter: ffmpeg's path (FindConverter()); empty fails every entry as ConverterMissing.
    // tagWriter writes the entry's tags into the converted copy.
    AudioConversion(std::string converter, const platform::CancelSignal& cancel, CopyTagWriter tagWriter = nullptr);

    std::unique_ptr<MadeCopy> Produce(const PlanEntry& entry, platform::OutputFolder& folder,
                                      EntryResult& failure) override;

private:
    std::string converter_;
    const platform::CancelSignal& cancel_;
    CopyTagWriter tagWriter_;
};

}  // namespace sortena
