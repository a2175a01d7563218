// What audio files and photos say of themselves, for putting a list in their order: an album's
// disc and track numbers (TagLib: ID3v2 and ID3v1, Vorbis comments, MP4, FLAC), the time a photo
// was taken (Exiv2, and libheif for HEIF's blocks), and any file's modification time.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace sortena {

struct TrackNumber {
    int Disc = 0;   // 0 when the tags name no disc
    int Track = 0;
    auto operator<=>(const TrackNumber&) const = default;
};

// The disc and track numbers of an audio file; nothing when it has no track number (or no tags).
std::optional<TrackNumber> ReadTrackNumber(const std::string& path);

// When the photo was taken, in nanoseconds since the epoch (its camera's clock read as local time,
// with its sub-seconds): from the Exif or XMP of a JPEG, PNG, TIFF, HEIC or AVIF, the first of
// Exif DateTimeOriginal, XMP DateTimeOriginal, XMP CreateDate, Exif DateTimeDigitized, XMP
// DateTimeDigitized and the Exif DateTime of the image; nothing when the file holds none of them.
std::optional<std::int64_t> ReadTakenTime(const std::string& path);

// The file's modification time in nanoseconds since the epoch; nothing when it cannot be looked at.
std::optional<std::int64_t> ReadModifiedTime(const std::string& path);

}  // namespace sortena
