/*
 * Sorts chosen rows of the list by something read from each file: its track number, the time it
 * was taken or its modification time. The keys are read first, with progress reported and a chance
 * to cancel; the sort then works on them in memory. It orders positions within the chosen rows, so
 * that keys, name ranks and row indices share one subscript, and the list itself is left
 * unchanged.
 */
#include "core/MediaOrder.h"

#include "platform/MadeFile.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <sys/stat.h>

namespace sortena {

std::optional<std::int64_t> ReadModifiedTime(const std::string& path)
{
    struct stat st;
    // stat follows a symbolic link, so the time is that of the file it leads to.
    if (stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return platform::TimeNs(st.st_mtim);
}

namespace {

// What an entry is sorted by: the datum's value, or nothing.
struct SortKey {
    bool Known = false;
    std::int64_t Major = 0;  // the disc, or a time in nanoseconds
    std::int64_t Minor = 0;  // the track
};

SortKey ReadKey(const std::string& path, FileOrder order, const TagReaders& readers)
{
    switch (order) {
    case FileOrder::Track:
        if (const std::optional<TrackNumber> number = readers.Track ? readers.Track(path) : std::nullopt)
            return {true, number->Disc, number->Track};
        break;
    case FileOrder::Taken:
        if (const std::optional<std::int64_t> taken = readers.Taken ? readers.Taken(path) : std::nullopt)
            return {true, *taken, 0};
        // A file without a taken time is placed by its modification time, among the taken times of
        // the others.
        [[fallthrough]];
    case FileOrder::Modified:
        if (const std::optional<std::int64_t> mtime = ReadModifiedTime(path))
            return {true, *mtime, 0};
        break;
    }
    return {};
}

}  // namespace

std::optional<std::vector<std::size_t>> OrderByFiles(
    const EntryList& list, const std::vector<std::size_t>& indices, FileOrder order, const TagReaders& readers,
    const std::function<bool(std::size_t done, std::size_t total)>& progress)
{
    std::vector<SortKey> keys;
    keys.reserve(indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k) {
        keys.push_back(ReadKey(list[indices[k]].FullPath(), order, readers));
        // Called once a key is read, so done runs from 1 to total; false gives up the whole order.
        if (progress && !progress(k + 1, indices.size()))
            return std::nullopt;
    }
    std::vector<std::size_t> ranks;  // of the names, for tracks of the same number
    if (order == FileOrder::Track) {
        // A disc's bonus track often has no disc number where the album's other files have one:
        // it belongs with disc 1, not before the album.
        std::unordered_set<std::string_view> withDiscs;
        // A pass of its own, since a file without a disc number may come before the one that shows
        // its folder has discs. Disc 0 track 12 then becomes disc 1 track 12 and follows disc 1
        // track 2.
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (keys[k].Known && keys[k].Major > 0)
                withDiscs.insert(list[indices[k]].Path);
        }
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (keys[k].Known && keys[k].Major == 0 && withDiscs.contains(list[indices[k]].Path))
                keys[k].Major = 1;
        }
        if (readers.NameRanks) {
            std::vector<std::string> names;
            names.reserve(indices.size());
            // Names go in by the order of indices, so that a rank is found by the same position as
            // its key.
            for (const std::size_t i : indices)
                names.emplace_back(list[i].Name);
            ranks = readers.NameRanks(names);
        }
    }
    std::vector<std::size_t> positions(indices.size());
    for (std::size_t k = 0; k < positions.size(); ++k)
        positions[k] = k;
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        const SortKey& x = keys[a];
        const SortKey& y = keys[b];
        // Files without a key go last, and keep their order among themselves because the sort is
        // stable.
        if (x.Known != y.Known)
            return x.Known;
        if (!x.Known)
            return false;
        if (x.Major != y.Major)
            return x.Major < y.Major;
        if (x.Minor != y.Minor)
            return x.Minor < y.Minor;
        // Equal times also keep the order of indices; only tracks go on to compare names.
        if (order != FileOrder::Track)
            return false;
        if (!ranks.empty() && ranks[a] != ranks[b])
            return ranks[a] < ranks[b];
        return list[indices[a]].Name < list[indices[b]].Name;
    });
    std::vector<std::size_t> sorted;
    sorted.reserve(positions.size());
    // Turns positions back into rows: indices 4 7 9 with positions 2 0 1 give 9 4 7.
    for (std::size_t k : positions)
        sorted.push_back(indices[k]);
    return sorted;
}

}  // namespace sortena
