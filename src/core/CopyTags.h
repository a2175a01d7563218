// Tags written into a copy so that a device that orders by its tags plays the list's order: the
// copy's place in the run as its track number, its number before its title, and for MP3 an ID3v2.3
// tag with an ID3v1.1 tag beside it, for devices that read nothing newer. MP3 (ID3v2, and ID3v1 or
// APE where the file has them), FLAC, Ogg Vorbis and Opus (Vorbis comments), M4A (MP4 atoms),
// through TagLib. Only the tag blocks change: the audio stays the source's, byte for byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sortena {

// What a run writes into its copies' tags (--tags track,title, --id3v23).
struct CopyTagOptions {
    bool Track = false;   // the copy's place in the run as its track number
    bool Title = false;   // the copy's number before its title
    bool Id3v23 = false;  // an MP3's tag as ID3v2.3 with ID3v1.1 beside it
    bool Any() const { return Track || Title || Id3v23; }
    bool operator==(const CopyTagOptions&) const = default;
};

// "track", "title", "track,title" (either order, spaces allowed); nothing for anything else.
std::optional<CopyTagOptions> ParseCopyTags(std::string_view text);

struct CopyTagRequest {
    // The copy's place in the run from 1, and the run's count of copies: its track number
    // "n/total" (in Vorbis comments TRACKNUMBER n and TRACKTOTAL total). 0 writes none. The disc
    // number goes: the run is one numbered sequence, which a device sorting by disc would break.
    std::size_t TrackNumber = 0;
    std::size_t TrackTotal = 0;
    // Put with a space before the title ("001 Title"); empty leaves the title as it is.
    std::string TitleNumber;
    // The title of a copy whose source has none: its file name without the extension.
    std::string FallbackTitle;
    // An MP3's ID3v2 tag written as version 2.3, with an ID3v1.1 tag beside it. Without it an ID3v2
    // tag keeps the source's version (2.3 or 2.4).
    bool Id3v23 = false;

    bool AsksAnything() const { return TrackNumber > 0 || !TitleNumber.empty() || Id3v23; }
};

enum class CopyTagOutcome {
    Written,
    NothingAsked,  // nothing the request asks applies to the file's format: left as it is
    NotSupported,  // a format whose tags are not written here, or content that is not that format
    Failed,        // the tags could not be read or written (a damaged tag, a write error)
};

// Writes the tags into the file open read-write on fd, a copy the run made and has not published;
// fileName (its final name is fine) gives the format by its extension. NotSupported and a Failed
// that comes from reading leave the file untouched; a Failed write may leave it changed, and the
// caller makes the copy again. errorNumber gets the errno of a failed write, else 0.
CopyTagOutcome WriteCopyTags(int fd, std::string_view fileName, const CopyTagRequest& request,
                             int* errorNumber = nullptr);

// WriteCopyTags as the run is given it: the core links no TagLib, and sortena-copy loads it only
// for a run that asks for tags.
using CopyTagWriter = CopyTagOutcome (*)(int fd, std::string_view fileName, const CopyTagRequest& request,
                                         int* errorNumber);

}  // namespace sortena
