// Copies a device can use: the formats it plays, the format the others are converted to and at
// what quality, and the conversion itself, which ffmpeg makes as a child process from the source
// into a file it is handed (a temporary of the output folder), with the song's tags and its
// cover (made at most 500 px a side) carried over; and the size a photo frame's pictures are
// fitted to (the fitting itself needs Qt: extras/PictureFit.h).
#pragma once

#include "platform/ChildProcess.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sortena {

enum class AudioFormat { Mp3, M4a, Ogg, Opus };

// "mp3", "m4a", "ogg", "opus", in any case; nothing for another name.
std::optional<AudioFormat> ParseAudioFormat(std::string_view name);
// The extension of a copy in the format, without the dot: also its name ("mp3", "m4a" ...).
std::string_view FormatExtension(AudioFormat format);

// The quality of a conversion: for MP3 a VBR level (0 best to 9), for the others a bitrate in
// kbit/s. Written "V2" (or "2") and "192k" (or "192").
int DefaultQuality(AudioFormat format);
std::optional<int> ParseQuality(AudioFormat format, std::string_view text);
std::string QualityText(AudioFormat format, int quality);

// The formats a device plays, by extension; empty plays everything.
struct PlayedFormats {
    std::vector<std::string> Extensions;  // lower case, without the dot
    bool PlaysEverything() const { return Extensions.empty(); }
    bool Plays(std::string_view extension) const;
};
// "mp3,m4a,wma" (a dot before a name and spaces around it are allowed); nothing when a name is
// empty or holds a character an extension cannot ("mp3,,m4a", "m p3", "mp3/").
std::optional<PlayedFormats> ParsePlayedFormats(std::string_view text);

// The lower-case extension of a file name, without the dot; empty when it has none.
std::string LowerExtension(std::string_view name);
// True for the extensions of sound files ffmpeg reads (flac, opus, m4a, wav, wma, ...).
bool IsAudioExtension(std::string_view extension);
// True when a copy of the file must be converted for a device that plays these formats: a sound
// file in a format the device does not play.
bool NeedsConversion(const PlayedFormats& plays, std::string_view name);

// The box pictures are fitted into, "1920x1080" (or "1920×1080"); nothing for a size that is not
// two whole numbers from 1 to 65535.
struct PictureBox {
    int Width = 0;
    int Height = 0;
    bool operator==(const PictureBox&) const = default;
};
std::optional<PictureBox> ParsePictureBox(std::string_view text);

// What a device plays and what the rest becomes: a copy of a sound file in a format the device
// does not play is converted to ConvertTo (MP3 when the formats are given and it is not).
struct DeviceFormats {
    PlayedFormats Plays;
    std::optional<AudioFormat> ConvertTo;
    std::optional<int> Quality;  // the format's default when not given
    // The format a copy of the file named name is converted to; nothing when it is copied as it is.
    std::optional<AudioFormat> ConversionOf(std::string_view name) const;
    int QualityFor(AudioFormat format) const { return Quality ? *Quality : DefaultQuality(format); }
    // Pictures are fitted into this box for a photo frame; none: copied as they are.
    std::optional<PictureBox> Fit;
    // True when the file is a picture that the box applies to.
    bool FitsPicture(std::string_view name) const;
};

// The name with its extension (after the last dot) made extension: "01_a.flac" → "01_a.mp3".
std::string WithExtension(std::string_view name, std::string_view extension);

// The tags a converted copy carries over, as the source's tags give them ("3/12" for a track).
struct SongTags {
    std::string Title, Artist, Album, Track, Disc, Date;
    // Where nothing has read them (no TagLib): ffmpeg carries the source's own tags over.
    bool FromSource = false;
};

// How large a converted copy of a song of this length may become, with room for its tags and
// cover: what the free-space check counts for it.
std::uint64_t EstimatedConvertedSize(AudioFormat format, int quality, std::int64_t lengthMs);

// Where ffmpeg writes the copy: a descriptor open for writing (given to it as its descriptor 3),
// or else a path.
struct ConversionTarget {
    int Fd = -1;
    std::string Path;
};

// ffmpeg's argument vector (argv[0] is "ffmpeg") for converting source into target. MP3 and M4A
// take the source's cover from its picture stream; Ogg and Opus carry it as a Vorbis comment,
// coverBlock (a FLAC picture block, as CoverBlock makes it), when one is given.
std::vector<std::string> ConversionArguments(const std::string& source, const ConversionTarget& target,
                                             AudioFormat format, int quality, const SongTags& tags,
                                             const std::string& coverBlock = {});

// A FLAC picture block (a front cover) of a JPEG, base64-coded as a Vorbis comment holds it; empty
// when the bytes are no JPEG.
std::string CoverBlock(const std::string& jpeg);

enum class ConversionOutcome {
    Converted,
    Failed,       // Reason is ffmpeg's last line of error, or why it could not be run
    Cancelled,    // ffmpeg was ended; what it wrote is the caller's to remove
    NoConverter,  // ffmpeg is not there
};

struct ConversionResult {
    ConversionOutcome Outcome = ConversionOutcome::Failed;
    std::string Reason;
};

// The ffmpeg that conversions run: its full path from PATH, or empty when it is not installed.
std::string FindConverter();

// A song's length in milliseconds as ffprobe (at prober, beside ffmpeg) tells it; nothing when
// it cannot tell. For the front ends that read no tags themselves.
std::optional<std::int64_t> ProbeAudioLength(const std::string& prober, const std::string& path);
std::string FindProber();

// What the plan shows for a converted copy: "変換 (flac → mp3)".
std::string ConversionText(std::string_view fromExtension, AudioFormat to);

// What the plan shows for a picture fitted for a frame: "画像を合わせる (1920×1080)".
std::string FitText(PictureBox box);

// Why a run that would convert count songs does not start when ffmpeg is not installed.
std::string MissingConverterText(long long count);

// Converts source into target with the ffmpeg at converter; a raised cancel ends it at once.
ConversionResult ConvertAudio(const std::string& converter, const std::string& source,
                              const ConversionTarget& target, AudioFormat format, int quality,
                              const SongTags& tags, const platform::CancelSignal* cancel = nullptr);


// What fitting a picture did (extras/PictureFit.h does it; the run is handed it as a function).
enum class FitOutcome {
    AsItIs,      // an upright JPEG that fits: copied as it is
    Fitted,      // made anew as a JPEG
    NotPicture,  // nothing Qt reads: copied as it is
    Failed,      // a picture that could not be read or written; Reason says why
};

struct PictureFitResult {
    FitOutcome Outcome = FitOutcome::NotPicture;
    int Width = 0;   // the copy's size, upright
    int Height = 0;
    std::string Reason;
    int Error = 0;  // the system's reason when writing the copy failed (ENOSPC ...)
};

// Fits the picture at source into box, writing the JPEG to outFd when Fitted.
using PictureFitter = PictureFitResult (*)(const std::string& source, PictureBox box, int outFd);

// True for the extensions of pictures a frame gets fitted: JPEG keeps its name, the others become
// JPEGs named .jpg.
bool IsPictureExtension(std::string_view extension);
bool IsJpegExtension(std::string_view extension);

}  // namespace sortena
