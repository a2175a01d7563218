#include "core/MediaTags.h"

#include "core/MediaOrder.h"

#include <exiv2/exiv2.hpp>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>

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

namespace {

std::string FirstValue(const TagLib::PropertyMap& properties, const char* key)
{
    const auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty())
        return {};
    return found->second.front().to8Bit(true);
}

// "3" and a total of "12" make "3/12"; a number that has its total already keeps it.
std::string WithTotal(std::string number, const std::string& total)
{
    if (!number.empty() && !total.empty() && number.find('/') == std::string::npos)
        number += "/" + total;
    return number;
}

}  // namespace

SongTags ReadSongTags(const std::string& path)
{
    SongTags tags;
    const TagLib::FileRef file(path.c_str(), false);
    if (file.isNull())
        return tags;
    const TagLib::PropertyMap properties = file.file()->properties();
    tags.Title = FirstValue(properties, "TITLE");
    tags.Artist = FirstValue(properties, "ARTIST");
    tags.Album = FirstValue(properties, "ALBUM");
    tags.Track = WithTotal(FirstValue(properties, "TRACKNUMBER"), FirstValue(properties, "TRACKTOTAL"));
    tags.Disc = WithTotal(FirstValue(properties, "DISCNUMBER"), FirstValue(properties, "DISCTOTAL"));
    tags.Date = FirstValue(properties, "DATE");
    return tags;
}

std::optional<std::int64_t> ReadAudioLength(const std::string& path)
{
    const TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Average);
    if (file.isNull() || !file.audioProperties())
        return std::nullopt;
    const int ms = file.audioProperties()->lengthInMilliseconds();
    return ms > 0 ? std::optional<std::int64_t>(ms) : std::nullopt;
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

std::optional<std::vector<std::size_t>> OrderByMedia(
    const EntryList& list, const std::vector<std::size_t>& indices, FileOrder order,
    const std::function<bool(std::size_t done, std::size_t total)>& progress)
{
    return OrderByFiles(list, indices, order, {&ReadTrackNumber, &ReadTakenTime}, progress);
}

}  // namespace sortena
