// Renaming a set of files in one folder at once, where one file's new name may be another's old one
// (a chain a → b → c, a cycle a → b → a): each file goes to a temporary name of ours first, then to
// its new name, in an order that never needs a name still taken, and never over a file. A journal
// in the folder (".sortena-XXXXXX.renames") records each step as it is done, so that after a crash
// every file is there once, under its old, its new or a temporary name, and FinishRenames completes
// the set.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sortena::platform {

constexpr std::string_view RenamesSuffix = ".renames";

// True for the name of a rename journal of ours.
bool IsRenamesJournalName(std::string_view name);

struct RenameRequest {
    std::string From;
    std::string To;
};

enum class RenameOutcome {
    Done,      // the file has its new name
    Failed,    // the file is still under its old name (Error says why)
    Stranded,  // the new name was taken meanwhile and the old one too: under Temporary
};

struct RenameResult {
    RenameOutcome Outcome = RenameOutcome::Failed;
    int Error = 0;          // errno of the step that failed
    std::string Temporary;  // for Stranded
};

// Called before each change the renames make in the folder (the journal's creation, each record,
// each rename, the journal's removal); a test kills the process there.
using RenameStepHook = std::function<void()>;

// Renames within the folder dirFd; one result per request, in their order. Names are plain names in
// the folder; each From and each To may appear once. A new name that a file outside the set has
// fails its request, and so every request whose new name is that one's old name.
std::vector<RenameResult> RenameAll(int dirFd, const std::vector<RenameRequest>& requests,
                                    const RenameStepHook& beforeStep = {});

// Completes the renames that a killed RenameAll left in dirFd, as their journals record them, and
// removes the journals. A journal that a running RenameAll holds is left, and so is one that does
// not read as ours; a file that is not the one its journal recorded is not moved. Returns how many
// journals it completed.
std::size_t FinishRenames(int dirFd, const RenameStepHook& beforeStep = {});

}  // namespace sortena::platform
