// Whether a folder's entries, in the order the medium keeps them, play a run's copies in list
// order: what a device that plays in directory order sees.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sortena {

enum class EntryOrderVerdict {
    List,     // every copy is there, in list order (other entries in between do not matter)
    Differs,  // a copy is missing from the entries, or comes before one listed ahead of it
    Unknown,  // the medium's order could not be read, or the file system keeps none (ext4, tmpfs ...)
};

// "list", "differs", "unknown": as sortena-copy's JSON gives it.
std::string_view EntryOrderName(EntryOrderVerdict verdict);

struct EntryOrderCheck {
    EntryOrderVerdict Verdict = EntryOrderVerdict::Unknown;
    // With Differs, the list position (in copies) of the first copy out of its place.
    std::size_t FirstOutOfPlace = 0;
};

// The copies' names, in list order, against the folder's entries in the medium's order.
EntryOrderCheck CheckEntryOrder(const std::vector<std::string>& entries, const std::vector<std::string>& copies);

}  // namespace sortena
