// The order of a folder's entries on the medium. On FAT and exFAT a car stereo or a player plays a
// folder in that order, not by name; a file made later takes the first free entry and a rename may
// move one, so after an update the copies are put back in the list's order: moved into a folder of
// ours and back one by one (renames within the file system, no data copied), each taking the next
// free entry. A user's own files are not moved.
#pragma once

#include "platform/Medium.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sortena::platform {

constexpr std::string_view OrderFolderSuffix = ".order";

// True for the name of a folder of ours that files pass through to be put in order.
bool IsOrderFolderName(std::string_view name);

// True where readdir gives the entries in the order they have on the medium, the order players use.
bool KeepsEntryOrder(const MediumInfo& medium);

// True where readdir tells that order in the current mount too: not exFAT through FUSE, which lists
// the files made in the current mount newest first, so that only a new mount tells it.
bool ShowsEntryOrderNow(const MediumInfo& medium);

// The folder's names as readdir gives them, without "." and "..".
std::vector<std::string> EntryNames(int dirFd);

// True when the wanted names that are in the folder come in readdir's order as in wanted.
bool InWantedOrder(const std::vector<std::string>& entries, const std::vector<std::string>& wanted);

struct OrderResult {
    bool Reordered = false;  // the files were moved out and back
    std::size_t Moved = 0;   // files back in order
    int Error = 0;           // errno of the step that stopped it; files not moved back stay in Left
    std::string Left;        // the folder of ours that still holds files, when Error
};

// Called before each change (the folder's creation, each rename, its removal); tests kill there.
using OrderStepHook = std::function<void()>;

// Puts the wanted files of the folder dirFd in this order at the free entries, the first first:
// moves them into a new folder of ours, then back in order, then flushes. Names not in the folder
// are passed over; other files stay. Where readdir shows the medium's order (shown), nothing is done
// when it is right, only the files after the longest part in order are moved, and all of them when
// that did not do; elsewhere all are moved.
OrderResult PutInOrder(int dirFd, const std::vector<std::string>& wanted, bool shown,
                       const OrderStepHook& beforeStep = {});

// Moves back the files that a killed PutInOrder left in a folder of ours, and removes the folder;
// a name taken meanwhile in the output folder keeps its file in there. Returns how many files it
// moved back.
std::size_t FinishOrder(int dirFd, const OrderStepHook& beforeStep = {});

}  // namespace sortena::platform
