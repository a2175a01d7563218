// What ends a run after its last copy: the playlist of the copies made, in list order; the
// journals closed; and the flush that makes a removable medium safe to pull out.
#pragma once

#include "core/CopyPlan.h"
#include "core/RunJournal.h"
#include "core/RunVerify.h"

#include <string>
#include <vector>

namespace sortena {

// The names the run's playlist lists, gathered as the copies are published.
class RunPlaylist {
public:
    explicit RunPlaylist(const PlanInfo& info) : info_(info) {}

    // The entry was copied.
    void Add(const PlanEntry& entry);
    // Writes the playlist beside the copies when it lists any; a name already there is kept as the
    // guard keeps any file. Why it was not written goes to run.PlaylistError.
    void Write(platform::OutputFolder& folder, RunJournal& journal, RunResult& run) const;

private:
    const PlanInfo& info_;
    std::vector<std::string> names_;  // in list order
};

// Closes the run's journals (a run that copied nothing keeps no undo journal) and flushes a
// removable or FUSE medium, telling progress so; with verify, reads the copies back after the
// flush (Verifying told); ends with the last progress call.
void EndRun(platform::OutputFolder& folder, RunJournal& journal, RunProgress& progress, const RunCallbacks& callbacks,
            RunResult& run, const CopyPlan* plan = nullptr, const RunVerify* verify = nullptr);

}  // namespace sortena
