// Putting entries in the order of what their files say of themselves: an album's disc and track
// numbers, the time a photo was taken, a file's modification time. Reading the files is slow, so it
// reports progress, can be cancelled, and touches nothing but its arguments (the window runs it on
// a worker thread, then hands the order to ListDocument::Reorder).
#pragma once

#include "core/EntryList.h"
#include "core/MediaTags.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sortena {

enum class FileOrder {
    Track,     // disc, then track number, then name (a file with no disc is on disc 1 where others
               // of its folder have discs)
    Taken,     // the time the photo was taken (ReadTakenTime), else the file's modification time
    Modified,  // the file's modification time
};

// The given list indices in the new order. The sort is stable; the files without the datum keep
// their order after those that have it. progress(done, total) is called after each file read;
// when it returns false the reading stops and the answer is nothing.
std::optional<std::vector<std::size_t>> OrderByMedia(
    const EntryList& list, const std::vector<std::size_t>& indices, FileOrder order,
    const std::function<bool(std::size_t done, std::size_t total)>& progress);

// Where the tags come from: OrderByMedia (in sortena_media) passes TagLib's and Exiv2's readers,
// and the natural order of names for tracks of the same number. Without a reader, no file has that
// datum (Taken then falls back to the modification time), so FileOrder::Modified needs none and the
// core can sort by it alone; without NameRanks, such tracks are in the names' byte order.
struct TagReaders {
    std::optional<TrackNumber> (*Track)(const std::string& path) = nullptr;
    std::optional<std::int64_t> (*Taken)(const std::string& path) = nullptr;  // nanoseconds
    std::vector<std::size_t> (*NameRanks)(const std::vector<std::string>& names) = nullptr;
};
std::optional<std::vector<std::size_t>> OrderByFiles(
    const EntryList& list, const std::vector<std::size_t>& indices, FileOrder order, const TagReaders& readers,
    const std::function<bool(std::size_t done, std::size_t total)>& progress);

}  // namespace sortena
