// The read-back after a run's final flush: each copy read back past the caches (platform/ReadBack)
// and compared with the hash of its bytes as written, then the output folder's entries in the
// medium's order against the list's (EntryOrder, read below a FUSE program from its device or image).
#pragma once

#include "core/CopyPlan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sortena {

class RunVerify {
public:
    explicit RunVerify(const PlanInfo& info) : info_(info) {}

    // The copy of the run's entry at pos was published as name (from the output folder: "01/x" in a
    // subfolder) with what the folder made of it.
    void Add(std::size_t pos, const std::string& name, const platform::MadeFile& made, std::uint64_t bytes);
    // Reads every copy back; a copy that reads back wrong fails in run.Results, run.Verified says
    // which did not, and run.EntryOrder what the medium's order is. flushed: the final flush wrote
    // the volume out, so the copies need no flush of their own.
    void Check(const CopyPlan& plan, platform::OutputFolder& folder, bool flushed, const RunCallbacks& callbacks,
               RunResult& run) const;

private:
    struct Copy {
        std::size_t Pos = 0;
        std::string Name;
        std::uint64_t Hash = 0;
        bool Whole = false;  // the hash is of every byte
        std::uint64_t Bytes = 0;
    };
    const PlanInfo& info_;
    std::vector<Copy> copies_;
};

}  // namespace sortena
