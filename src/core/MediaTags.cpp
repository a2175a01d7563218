#include "core/MediaTags.h"

#include "core/MediaOrder.h"
#include "extras/NaturalOrder.h"

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

namespace sortena {

namespace {

// "2/12" or "2": the number before any slash; 0 when there is none.
int LeadingNumber(const std::string& text)
{
    // "%d" stops at the slash, so "2/12" gives 2; "/12" or plain words match nothing and give 0.
    int value = 0;
    return std::sscanf(text.c_str(), "%d", &value) == 1 && value > 0 ? value : 0;
}

struct PhotoData {
    Exiv2::ExifData Exif;
    Exiv2::XmpData Xmp;
};

// HEIF and AVIF (HEIC from phones): this Exiv2 reads no Exif from them, so libheif takes the
// blocks out of the file and Exiv2 parses them.
bool IsHeif(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    std::uint8_t head[32];
    const std::size_t n = file ? std::fread(head, 1, sizeof head, file.get()) : 0;
    return n >= 12 && heif_check_filetype(head, static_cast<int>(n)) != heif_filetype_no;
}

void ReadHeif(const std::string& path, PhotoData& data)
{
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), &heif_context_free);
    if (!context || heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok)
        return;
    heif_image_handle* raw = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok)
        return;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> image(raw, &heif_image_handle_release);
    const int count = heif_image_handle_get_number_of_metadata_blocks(image.get(), nullptr);
    std::vector<heif_item_id> ids(static_cast<std::size_t>(std::max(count, 0)));
    heif_image_handle_get_list_of_metadata_block_IDs(image.get(), nullptr, ids.data(), count);
    for (const heif_item_id id : ids) {
        const std::string type = heif_image_handle_get_metadata_type(image.get(), id);
        const std::string contentType = heif_image_handle_get_metadata_content_type(image.get(), id);
        std::vector<std::uint8_t> block(heif_image_handle_get_metadata_size(image.get(), id));
        if (block.empty() || heif_image_handle_get_metadata(image.get(), id, block.data()).code != heif_error_Ok)
            continue;
        if (type == "Exif" && block.size() > 4) {
            // The block starts with the offset from its fifth byte to the TIFF header.
            const std::size_t offset = 4 + (std::size_t(block[0]) << 24 | std::size_t(block[1]) << 16 |
                                            std::size_t(block[2]) << 8 | std::size_t(block[3]));
            if (offset < block.size() && data.Exif.empty())
                Exiv2::ExifParser::decode(data.Exif, block.data() + offset, static_cast<std::uint32_t>(block.size() - offset));
        } else if (type == "mime" && contentType == "application/rdf+xml" && data.Xmp.empty()) {
            Exiv2::XmpParser::decode(data.Xmp, std::string(block.begin(), block.end()));
        }
    }
}

std::optional<PhotoData> ReadPhotoData(const std::string& path)
{
    PhotoData data;
    if (IsHeif(path)) {
        ReadHeif(path, data);
        return data;
    }
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    if (!image.get())
        return std::nullopt;
    image->readMetadata();
    data.Exif = image->exifData();
    data.Xmp = image->xmpData();
    return data;
}

// The nanoseconds of a fraction written as its digits ("25" is a quarter second).
std::int64_t FractionNs(std::string_view digits)
{
    std::int64_t ns = 0;
    int places = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            break;
        if (places < 9) {
            ns = ns * 10 + (c - '0');
            ++places;
        }
    }
    for (; places < 9; ++places)
        ns *= 10;
    return ns;
}

// A camera's clock as local time, in nanoseconds since the epoch.
std::optional<std::int64_t> LocalTimeNs(std::tm tm, std::int64_t fractionNs)
{
    if (tm.tm_year < 1900 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31)
        return std::nullopt;  // "0000:00:00 00:00:00" and blanks: a camera whose clock was not set
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1))
        return std::nullopt;
    return static_cast<std::int64_t>(seconds) * 1000000000 + fractionNs;
}

// Exif's "2024:07:15 10:20:30", with its sub-seconds from a tag of their own.
std::optional<std::int64_t> ExifTime(const Exiv2::ExifData& exif, const char* key, const char* subSecondsKey)
{
    const auto time = exif.findKey(Exiv2::ExifKey(key));
    if (time == exif.end())
        return std::nullopt;
    std::tm tm{};
    if (std::sscanf(time->toString().c_str(), "%d%*1[:-]%d%*1[:-]%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
        return std::nullopt;
    const auto subSeconds = exif.findKey(Exiv2::ExifKey(subSecondsKey));
    const std::string fraction = subSeconds == exif.end() ? std::string() : subSeconds->toString();
    const std::size_t digits = fraction.find_first_not_of(' ');
    return LocalTimeNs(tm, digits == std::string::npos ? 0 : FractionNs(std::string_view(fraction).substr(digits)));
}

// XMP's ISO 8601 "2024-07-15T10:20:30.25+02:00", of which the later parts may be left out. The
// clock time is taken as written and the zone left aside, as an Exif time has none: the two then
// order alike.
std::optional<std::int64_t> XmpTime(const Exiv2::XmpData& xmp, const char* key)
{
    const auto time = xmp.findKey(Exiv2::XmpKey(key));
    if (time == xmp.end())
        return std::nullopt;
    const std::string text = time->toString();
    std::tm tm{};
    tm.tm_mon = 1;
    tm.tm_mday = 1;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4d%n-%2d%n-%2d%nT%2d:%2d%n:%2d%n", &tm.tm_year, &used, &tm.tm_mon, &used,
                    &tm.tm_mday, &used, &tm.tm_hour, &tm.tm_min, &used, &tm.tm_sec, &used) < 1)
        return std::nullopt;
    std::int64_t fraction = 0;
    if (static_cast<std::size_t>(used) < text.size() && text[static_cast<std::size_t>(used)] == '.')
        fraction = FractionNs(std::string_view(text).substr(static_cast<std::size_t>(used) + 1));
    return LocalTimeNs(tm, fraction);
}

}  // namespace

std::optional<TrackNumber> ReadTrackNumber(const std::string& path)
{
    // The false leaves out the audio properties (length, bit rate), which are slow to read and not
    // needed here.
    const TagLib::FileRef file(path.c_str(), false);
    if (file.isNull() || !file.tag())
        return std::nullopt;
    TrackNumber number;
    number.Track = static_cast<int>(file.tag()->track());
    // TagLib reports a missing track number as 0.
    if (number.Track <= 0)
        return std::nullopt;
    // TagLib's common tag interface has no disc number, so it comes from the property map.
    const TagLib::PropertyMap properties = file.file()->properties();
    const auto disc = properties.find("DISCNUMBER");
    if (disc != properties.end() && !disc->second.isEmpty())
        number.Disc = LeadingNumber(disc->second.front().to8Bit(true));
    return number;
}

std::optional<std::int64_t> ReadTakenTime(const std::string& path)
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Exiv2 tells of every file it cannot make sense of on standard error: a list holds many.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // Before any thread parses XMP.
        Exiv2::XmpParser::initialize();
    });
    try {
        const std::optional<PhotoData> data = ReadPhotoData(path);
        if (!data)
            return std::nullopt;
        // Where photo managers look, in their order: the time the picture was taken, then the time
        // it was made into a file (a scan), then the time the file was last changed by a program.
        if (auto t = ExifTime(data->Exif, "Exif.Photo.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal"))
            return t;
        if (auto t = XmpTime(data->Xmp, "Xmp.exif.DateTimeOriginal"))
            return t;
        if (auto t = XmpTime(data->Xmp, "Xmp.xmp.CreateDate"))
            return t;
        if (auto t = ExifTime(data->Exif, "Exif.Photo.DateTimeDigitized", "Exif.Photo.SubSecTimeDigitized"))
            return t;
        if (auto t = XmpTime(data->Xmp, "Xmp.exif.DateTimeDigitized"))
            return t;
        return ExifTime(data->Exif, "Exif.Image.DateTime", "Exif.Photo.SubSecTime");
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;  // not an image Exiv2 reads: no time of its own
    }
}

std::optional<std::vector<std::size_t>> OrderByMedia(
    const EntryList& list, const std::vector<std::size_t>& indices, FileOrder order,
    const std::function<bool(std::size_t done, std::size_t total)>& progress)
{
    return OrderByFiles(list, indices, order, {&ReadTrackNumber, &ReadTakenTime, &NaturalRanks}, progress);
}

}  // namespace sortena
