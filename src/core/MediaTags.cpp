#include "core/MediaTags.h"

#include "core/MediaOrder.h"

#include <exiv2/exiv2.hpp>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

namespace sortena {

namespace {

// "2/12" or "2": the number before any slash; 0 when there is none.
int LeadingNumber(const std::string& text)
{
    int value = 0;
    return std::sscanf(text.c_str(), "%d", &value) == 1 && value > 0 ? value : 0;
}

}  // namespace

std::optional<TrackNumber> ReadTrackNumber(const std::string& path)
{
    const TagLib::FileRef file(path.c_str(), false);
    if (file.isNull() || !file.tag())
        return std::nullopt;
    TrackNumber number;
    number.Track = static_cast<int>(file.tag()->track());
    if (number.Track <= 0)
        return std::nullopt;
    const TagLib::PropertyMap properties = file.file()->properties();
    const auto disc = properties.find("DISCNUMBER");
    if (disc != properties.end() && !disc->second.isEmpty())
        number.Disc = LeadingNumber(disc->second.front().to8Bit(true));
    return number;
}

std::optional<std::int64_t> ReadTakenTime(const std::string& path)
{
    // Exiv2 tells of every file it cannot make sense of on standard error: a list holds many.
    static std::once_flag quiet;
    std::call_once(quiet, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const auto taken = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        if (taken == exif.end())
            return std::nullopt;
        std::tm tm{};
        if (std::sscanf(taken->toString().c_str(), "%d:%d:%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                        &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6 ||
            tm.tm_year < 1900)
            return std::nullopt;
        tm.tm_year -= 1900;
        tm.tm_mon -= 1;
        tm.tm_isdst = -1;
        const std::time_t seconds = std::mktime(&tm);
        if (seconds == static_cast<std::time_t>(-1))
            return std::nullopt;
        return static_cast<std::int64_t>(seconds);
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;  // not an image Exiv2 reads: no time of its own
    }
}

std::optional<std::int64_t> ReadModifiedTime(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// --- the order of a list by them (core/MediaOrder.h)

namespace {

// What an entry is sorted by: the datum's value, or nothing.
struct SortKey {
    bool Known = false;
    std::int64_t Major = 0;  // the disc, or a time in nanoseconds
    std::int64_t Minor = 0;  // the track
};

SortKey ReadKey(const std::string& path, FileOrder order)
{
    constexpr std::int64_t NsPerSecond = 1000000000;
    switch (order) {
    case FileOrder::Track:
        if (const std::optional<TrackNumber> number = ReadTrackNumber(path))
            return {true, number->Disc, number->Track};
        break;
    case FileOrder::Taken:
        if (const std::optional<std::int64_t> taken = ReadTakenTime(path))
            return {true, *taken * NsPerSecond, 0};
        [[fallthrough]];
    case FileOrder::Modified:
        if (const std::optional<std::int64_t> mtime = ReadModifiedTime(path))
            return {true, *mtime, 0};
        break;
    }
    return {};
}

}  // namespace

std::optional<std::vector<std::size_t>> OrderByMedia(
    const EntryList& list, const std::vector<std::size_t>& indices, FileOrder order,
    const std::function<bool(std::size_t done, std::size_t total)>& progress)
{
    std::vector<SortKey> keys;
    keys.reserve(indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k) {
        keys.push_back(ReadKey(list[indices[k]].FullPath(), order));
        if (progress && !progress(k + 1, indices.size()))
            return std::nullopt;
    }
    std::vector<std::size_t> positions(indices.size());
    for (std::size_t k = 0; k < positions.size(); ++k)
        positions[k] = k;
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        const SortKey& x = keys[a];
        const SortKey& y = keys[b];
        if (x.Known != y.Known)
            return x.Known;
        if (!x.Known)
            return false;
        if (x.Major != y.Major)
            return x.Major < y.Major;
        if (x.Minor != y.Minor)
            return x.Minor < y.Minor;
        return order == FileOrder::Track && list[indices[a]].Name < list[indices[b]].Name;
    });
    std::vector<std::size_t> sorted;
    sorted.reserve(positions.size());
    for (std::size_t k : positions)
        sorted.push_back(indices[k]);
    return sorted;
}

}  // namespace sortena
