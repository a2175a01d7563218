/*
 * Decides which files a device needs converted, reads and prints the format, quality and size
 * settings behind that choice, and runs ffmpeg to make the copy. Names are judged by extension
 * alone: NeedsConversion and DeviceFormats turn a file name into a target format, or into none
 * when it is copied as it is. ConvertAudio then builds the argument vector and runs ffmpeg as a
 * child, once for MP3 and M4A, and for Ogg and Opus after a first run that extracts the cover as a
 * JPEG. That JPEG passes through CoverBlock into a tag argument of the second run. The functions
 * share only constants, so results depend on their arguments, the programs they start and the
 * files those read.
 */
#include "core/Conversion.h"

#include "core/ErrorText.h"
#include "core/Translate.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>

namespace sortena {

namespace {

// Folds ASCII letters only and ignores the locale, so the bytes of a UTF-8 name outside ASCII pass
// through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCopy(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return lower;
}

// Strips spaces and tabs, not line ends. The result is a view into the caller's text and must not
// outlive it.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The whole text has to be the number: "12x", " 12", "+12" and a value beyond int all give
// nothing, while a leading minus is read. Callers trim first and check the range themselves.
std::optional<int> ParseWhole(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// LAME's VBR levels V0 to V9 at the top of their bitrate ranges (kbit/s): music that is hard to
// code gets them.
constexpr std::array<int, 10> kMp3LevelCeiling = {260, 250, 210, 195, 185, 150, 130, 120, 105, 85};

}  // namespace

// Spaces around the name are dropped but a leading dot is not, so " MP3 " is accepted and ".mp3"
// is not. The names are those FormatExtension returns, so the two must change together.
std::optional<AudioFormat> ParseAudioFormat(std::string_view name)
{
    const std::string lower = LowerCopy(Trim(name));
    if (lower == "mp3")
        return AudioFormat::Mp3;
    if (lower == "m4a")
        return AudioFormat::M4a;
    if (lower == "ogg")
        return AudioFormat::Ogg;
    if (lower == "opus")
        return AudioFormat::Opus;
    return std::nullopt;
}

std::string_view FormatExtension(AudioFormat format)
{
    switch (format) {
    case AudioFormat::Mp3: return "mp3";
    case AudioFormat::M4a: return "m4a";
    case AudioFormat::Ogg: return "ogg";
    case AudioFormat::Opus: return "opus";
    }
    // Reached only by a value outside the enumeration; it gives the function a result on every
    // path.
    return "mp3";
}

// The number means a VBR level for MP3 (V2) and kbit/s for the others, so a quality is meaningless
// without its format.
int DefaultQuality(AudioFormat format) { return format == AudioFormat::Mp3 ? 2 : 192; }

std::optional<int> ParseQuality(AudioFormat format, std::string_view text)
{
    text = Trim(text);
    if (format == AudioFormat::Mp3) {
        // The prefix is optional and taken off once: "V2" and "2" both give 2, while a lone "V"
        // leaves an empty text that ParseWhole refuses.
        if (!text.empty() && (text.front() == 'V' || text.front() == 'v'))
            text.remove_prefix(1);
        const auto level = ParseWhole(text);
        return level && *level >= 0 && *level <= 9 ? level : std::nullopt;
    }
    if (!text.empty() && (text.back() == 'k' || text.back() == 'K'))
        text.remove_suffix(1);
    const auto rate = ParseWhole(text);
    // Opus codes from 6 kbit/s; every coder here tops out at 512 kbit/s for stereo.
    const int lowest = format == AudioFormat::Opus ? 6 : 32;
    return rate && *rate >= lowest && *rate <= 512 ? rate : std::nullopt;
}

// Writes the form ParseQuality reads back: 2 becomes "V2" for MP3, and 192 becomes "192k" for the
// others.
std::string QualityText(AudioFormat format, int quality)
{
    return format == AudioFormat::Mp3 ? "V" + std::to_string(quality) : std::to_string(quality) + "k";
}

// Only the argument is lowered here, so Extensions must already hold lower-case names without
// dots, as ParsePlayedFormats stores them.
bool PlayedFormats::Plays(std::string_view extension) const
{
    if (Extensions.empty())
        return true;
    const std::string lower = LowerCopy(extension);
    return std::find(Extensions.begin(), Extensions.end(), lower) != Extensions.end();
}

std::optional<PlayedFormats> ParsePlayedFormats(std::string_view text)
{
    PlayedFormats formats;
    // A blank text is a valid setting, the empty list that plays everything, and differs from the
    // nothing returned for a malformed one.
    if (Trim(text).empty())
        return formats;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing comma is noticed: for "mp3," the second round
    // starts at 4, the text's size, finds an empty name and refuses the list. After the last name,
    // start is size + 1 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view name = Trim(text.substr(start, end - start));
        start = end + 1;
        if (!name.empty() && name.front() == '.')
            name.remove_prefix(1);
        // The length is measured after the dot is removed, so ".mp3" counts as 3. One bad name
        // refuses the whole list rather than being skipped.
        if (name.empty() || name.size() > 16)
            return std::nullopt;
        for (const char c : name) {
            const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (!allowed)
                return std::nullopt;
        }
        std::string lower = LowerCopy(name);
        // Duplicates are dropped after lowering, so "MP3,.mp3" yields a single "mp3", and the
        // order of first appearance is kept.
        if (std::find(formats.Extensions.begin(), formats.Extensions.end(), lower) == formats.Extensions.end())
            formats.Extensions.push_back(std::move(lower));
    }
    return formats;
}

std::string LowerExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // A dot in first place marks a hidden file, not an extension: ".flac" gives empty, and so does
    // "song." with nothing after the dot.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return {};
    return LowerCopy(name.substr(dot + 1));
}

// An extension that is not in this list is never converted, whatever the device plays:
// NeedsConversion leaves such a file to be copied as it is.
bool IsAudioExtension(std::string_view extension)
{
    static constexpr std::array<std::string_view, 22> kAudio = {
        "mp3", "mp2", "m4a", "m4b", "aac", "flac", "ogg", "oga", "opus", "wav", "wma", "aif", "aiff",
        "aifc", "ape", "wv", "mka", "mpc", "alac", "tta", "ac3", "dsf"};
    const std::string lower = LowerCopy(extension);
    return std::find(kAudio.begin(), kAudio.end(), lower) != kAudio.end();
}

bool NeedsConversion(const PlayedFormats& plays, std::string_view name)
{
    if (plays.PlaysEverything())
        return false;  // before anything else: a plan asks this of every entry
    const std::string extension = LowerExtension(name);
    return IsAudioExtension(extension) && !plays.Plays(extension);
}

// ConvertTo alone converts nothing: while Plays is empty the device plays everything and
// NeedsConversion answers false. The MP3 fallback therefore applies only once a list of formats is
// given.
std::optional<AudioFormat> DeviceFormats::ConversionOf(std::string_view name) const
{
    if (!NeedsConversion(Plays, name))
        return std::nullopt;
    return ConvertTo ? *ConvertTo : AudioFormat::Mp3;
}

bool DeviceFormats::FitsPicture(std::string_view name) const
{
    return Fit && IsPictureExtension(LowerExtension(name));
}

bool IsJpegExtension(std::string_view extension)
{
    const std::string lower = LowerCopy(extension);
    return lower == "jpg" || lower == "jpeg" || lower == "jpe";
}

// JPEG names are included through IsJpegExtension, so the table holds only the other kinds.
bool IsPictureExtension(std::string_view extension)
{
    static constexpr std::array<std::string_view, 9> kPictures = {"png", "webp", "tif", "tiff", "bmp",
                                                                   "gif", "heic", "heif", "avif"};
    const std::string lower = LowerCopy(extension);
    return IsJpegExtension(lower) || std::find(kPictures.begin(), kPictures.end(), lower) != kPictures.end();
}

std::string WithExtension(std::string_view name, std::string_view extension)
{
    // Unlike LowerExtension, a trailing dot counts as the start of an extension here: "song."
    // becomes "song.mp3". A name whose only dot comes first is kept whole, so ".hidden" becomes
    // ".hidden.mp3".
    const std::size_t dot = name.rfind('.');
    std::string renamed(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
    renamed += '.';
    renamed += extension;
    return renamed;
}

// Milliseconds times kbit/s is bits, so dividing by 8 gives bytes. Three minutes at V2 is 180000 *
// 210 / 8 = 4725000, plus 262144 for tags and cover, 4987144 in all. At 192 kbit/s the rate
// counted is 192 * 105 / 100 = 201. The clamp keeps any quality inside the ten-entry table.
std::uint64_t EstimatedConvertedSize(AudioFormat format, int quality, std::int64_t lengthMs)
{
    const int kbits = format == AudioFormat::Mp3
                          ? kMp3LevelCeiling[static_cast<std::size_t>(std::clamp(quality, 0, 9))]
                          : std::max(quality, 1) * 105 / 100;  // a bitrate coder's few per cent over
    // An unknown or negative length counts as 0, which leaves just the allowance for tags and
    // cover; casting a negative one would give an enormous size.
    const std::uint64_t ms = lengthMs > 0 ? static_cast<std::uint64_t>(lengthMs) : 0;
    // bytes = ms * kbit/s / 8; and room for the tags and a cover of at most 500 px.
    return ms * static_cast<std::uint64_t>(kbits) / 8 + 256 * 1024;
}

namespace {

// The scale filter of a cover: down (never up) to fit 500×500, keeping the aspect.
const char* const kCoverScale = "scale=w='min(500,iw)':h='min(500,ih)':force_original_aspect_ratio=decrease";

// Width and height from a JPEG's frame header.
std::optional<std::pair<unsigned, unsigned>> JpegSize(std::string_view jpeg)
{
    // Bytes are read as unsigned because plain char may be signed, and 0xFF would then compare as
    // -1.
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(jpeg[k]); };
    if (jpeg.size() < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return std::nullopt;
    // Walks the segments after the two-byte start marker. The bound keeps the size fields, up to i
    // + 8, inside the data, so a truncated file ends in nothing instead of a read past its end.
    for (std::size_t i = 2; i + 9 < jpeg.size();) {
        if (at(i) != 0xFF)
            return std::nullopt;
        const unsigned char marker = at(i + 1);
        // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditioning). The header stores the height before the width, and the pair is
        // returned width first; bytes 01 F4 read as 500.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return std::make_pair(static_cast<unsigned>(at(i + 7) << 8 | at(i + 8)),
                                  static_cast<unsigned>(at(i + 5) << 8 | at(i + 6)));
        // The stored length counts its own two bytes but not the marker's: a segment at 2 with
        // length 16 puts the next marker at 2 + 2 + 16 = 20.
        i += 2 + (static_cast<std::size_t>(at(i + 2)) << 8 | at(i + 3));
    }
    return std::nullopt;
}

// FLAC picture blocks store their numbers as four bytes, highest first: 24 is written 00 00 00 18.
void PutBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::string Base64(std::string_view bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        // A short last group is filled with zero bits, and n bytes yield n + 1 digits before the
        // padding. The single byte 4D gives the group 4D0000 and so "TQ==".
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            out.push_back(k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=');
    }
    return out;
}

// An argument may be at most 128 KiB long (the kernel's MAX_ARG_STRLEN); a cover that makes a
// longer comment is left out rather than failing the conversion.
constexpr std::size_t kLongestArgument = 120 * 1024;

}  // namespace

// The fields follow the FLAC picture layout in fixed order, each text and the image preceded by
// its length, so none can be moved or left out. The size comes from the JPEG itself; when JpegSize
// finds none the result is empty, and ConversionArguments then adds no picture.
std::string CoverBlock(const std::string& jpeg)
{
    const auto size = JpegSize(jpeg);
    if (!size)
        return {};
    const std::string mime = "image/jpeg";
    std::string block;
    PutBigEndian(block, 3);  // the front cover
    PutBigEndian(block, static_cast<std::uint32_t>(mime.size()));
    block += mime;
    PutBigEndian(block, 0);  // no description
    PutBigEndian(block, size->first);
    PutBigEndian(block, size->second);
    PutBigEndian(block, 24);  // bits per pixel
    PutBigEndian(block, 0);   // not indexed
    PutBigEndian(block, static_cast<std::uint32_t>(jpeg.size()));
    block += jpeg;
    return Base64(block);
}

std::vector<std::string> ConversionArguments(const std::string& source, const ConversionTarget& target,
                                             AudioFormat format, int quality, const SongTags& tags,
                                             const std::string& coverBlock)
{
    // "file:" keeps a name with a colon or a leading dash from being read as a protocol or an option.
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                     "-i", "file:" + source, "-map", "0:a:0"};
    // MP3 and M4A carry a cover: the source's first picture, scaled down (never up) to 500 px.
    const bool cover = format == AudioFormat::Mp3 || format == AudioFormat::M4a;
    // The "?" makes the picture stream optional, so a song without a cover still converts. The
    // audio map has no "?", so a source without sound fails.
    if (cover) {
        args.insert(args.end(), {"-map", "0:v:0?", "-c:v", "mjpeg", "-frames:v", "1", "-vf", kCoverScale,
                                 "-disposition:v:0", "attached_pic"});
    }
    // Chapters are dropped either way. Without FromSource the source's tags are dropped too, and
    // the copy carries just the ones named below.
    if (tags.FromSource) {
        // Ogg keeps its comments on the stream, the other containers for the whole file.
        const std::string ext = LowerExtension(source);
        const bool ogg = ext == "ogg" || ext == "oga" || ext == "opus";
        args.insert(args.end(), {"-map_metadata:g", ogg ? "0:s:a:0" : "0:g", "-map_chapters", "-1"});
    } else {
        args.insert(args.end(), {"-map_metadata", "-1", "-map_chapters", "-1"});
    }
    const std::pair<const char*, const std::string*> named[] = {
        {"title", &tags.Title}, {"artist", &tags.Artist}, {"album", &tags.Album},
        {"track", &tags.Track}, {"disc", &tags.Disc},     {"date", &tags.Date}};
    for (const auto& [key, value] : named) {
        // ffmpeg deletes a tag that is given an empty value, so with FromSource an empty field
        // must be left out for the source's own tag to survive.
        if (!value->empty())
            args.insert(args.end(), {"-metadata", std::string(key) + "=" + *value});
    }
    // The limit applies to the whole argument, key included. Base64 grows the data by a third, so
    // the largest cover that passes is roughly 92000 bytes.
    const std::string picture = "METADATA_BLOCK_PICTURE=" + coverBlock;
    if (!cover && !coverBlock.empty() && picture.size() <= kLongestArgument)
        args.insert(args.end(), {"-metadata", picture});
    const std::string rate = std::to_string(quality) + "k";
    // Each case names its container with -f, because a target such as /proc/self/fd/3 has no
    // extension for ffmpeg to guess it from.
    switch (format) {
    case AudioFormat::Mp3:
        // ID3v2.3: the version players that read ID3v2 at all read.
        args.insert(args.end(), {"-c:a", "libmp3lame", "-q:a", std::to_string(quality), "-id3v2_version", "3",
                                 "-f", "mp3"});
        break;
    case AudioFormat::M4a:
        args.insert(args.end(), {"-c:a", "aac", "-b:a", rate, "-f", "ipod"});
        break;
    case AudioFormat::Ogg:
        args.insert(args.end(), {"-vn", "-c:a", "libvorbis", "-b:a", rate, "-f", "ogg"});
        break;
    case AudioFormat::Opus:
        args.insert(args.end(), {"-vn", "-c:a", "libopus", "-b:a", rate, "-f", "opus"});
        break;
    }
    // The descriptor wins when both it and a path are set. The number 3 is the child's, not
    // target.Fd, and holds only because ConvertAudio passes target.Fd to RunChild as OutputFd.
    args.push_back(target.Fd >= 0 ? std::string("file:/proc/self/fd/3") : "file:" + target.Path);
    return args;
}

std::optional<PictureBox> ParsePictureBox(std::string_view text)
{
    text = Trim(text);
    std::size_t by = text.find_first_of("xX");
    // With no "x" found this wraps to 0, but the value is then either replaced below or unused
    // because the function returns.
    std::size_t after = by + 1;
    if (const std::size_t times = text.find("\u00d7"); by == std::string_view::npos && times != std::string_view::npos) {
        by = times;
        // For "1920×1080" the sign is found at 4 and the height starts at 6.
        after = times + 2;  // U+00D7 is two bytes in UTF-8
    }
    if (by == std::string_view::npos)
        return std::nullopt;
    const auto width = ParseWhole(Trim(text.substr(0, by)));
    const auto height = ParseWhole(Trim(text.substr(after)));
    if (!width || !height || *width < 1 || *height < 1 || *width > 65535 || *height > 65535)
        return std::nullopt;
    return PictureBox{*width, *height};
}

std::string FindConverter() { return platform::FindProgram("ffmpeg"); }

std::string FindProber() { return platform::FindProgram("ffprobe"); }

std::optional<std::int64_t> ProbeAudioLength(const std::string& prober, const std::string& path)
{
    if (prober.empty())
        return std::nullopt;
    platform::ChildOptions options;
    // The length is printed on standard output, which has to be kept for it to be read below.
    options.KeepOutput = true;
    const platform::ChildResult r = platform::RunChild(
        prober, {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                 "default=noprint_wrappers=1:nokey=1", "file:" + path},
        options);
    if (!r.Succeeded())
        return std::nullopt;
    // "180.026122": seconds, with the C locale's point.
    const std::size_t point = r.Output.find('.');
    // Without a point, substr takes the whole output; an answer such as "N/A" then fails to parse
    // and gives nothing.
    const auto seconds = ParseWhole(Trim(std::string_view(r.Output).substr(0, point)));
    if (!seconds || *seconds < 0)
        return std::nullopt;
    // Widened before multiplying, since an int would overflow beyond 2147483 seconds.
    std::int64_t ms = static_cast<std::int64_t>(*seconds) * 1000;
    if (point != std::string::npos) {
        std::int64_t scale = 100;
        // Reads at most three decimals and cuts off the rest: "180.026122" gives 180000 + 0 * 100
        // + 2 * 10 + 6 = 180026.
        for (std::size_t i = point + 1; i < r.Output.size() && scale > 0 && r.Output[i] >= '0' && r.Output[i] <= '9'; ++i) {
            ms += (r.Output[i] - '0') * scale;
            scale /= 10;
        }
    }
    return ms;
}

std::string ConversionText(std::string_view fromExtension, AudioFormat to)
{
    const std::string from = LowerCopy(fromExtension);
    return Substitute(Tr("Conversion", "変換 (%1 → %2)"), {from, FormatExtension(to)});
}

std::string FitText(PictureBox box)
{
    return Substitute(Tr("Conversion", "画像を合わせる (%1×%2)"), {std::to_string(box.Width), std::to_string(box.Height)});
}

std::string MissingConverterText(long long count)
{
    return Tr("Conversion",
              "%n 件のファイルを変換するには ffmpeg が必要ですが、インストールされていません。\n"
              "ffmpeg をインストールしてから実行してください (sudo apt install ffmpeg)。",
              nullptr, count);
}

ConversionResult ConvertAudio(const std::string& converter, const std::string& source,
                              const ConversionTarget& target, AudioFormat format, int quality,
                              const SongTags& tags, const platform::CancelSignal* cancel)
{
    // The outcome starts as Failed, so the branches below that set only a Reason report a failure.
    ConversionResult result;
    if (converter.empty()) {
        result.Outcome = ConversionOutcome::NoConverter;
        result.Reason = Tr("Conversion", "ffmpeg がインストールされていません");
        return result;
    }
    // Ogg and Opus take no picture stream: the cover is made first, on its own, as a JPEG.
    std::string coverBlock;
    if (format == AudioFormat::Ogg || format == AudioFormat::Opus) {
        platform::ChildOptions keep;
        // The JPEG arrives through the child's standard output (pipe:1), so no second temporary
        // file is needed.
        keep.KeepOutput = true;
        const platform::ChildResult cover = platform::RunChild(
            converter,
            {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", "file:" + source, "-map", "0:v:0",
             "-frames:v", "1", "-vf", kCoverScale, "-c:v", "mjpeg", "-f", "image2pipe", "pipe:1"},
            keep, cancel);
        // Cancelling has to be told apart from other failures here, or the main conversion would
        // be started after the user asked to stop.
        if (cover.Outcome == platform::ChildOutcome::Cancelled) {
            result.Outcome = ConversionOutcome::Cancelled;
            return result;
        }
        // Any other failure of this run is passed over, since a missing picture stream looks the
        // same as a real error. If ffmpeg itself cannot be run, the main run below reports it.
        if (cover.Succeeded())
            coverBlock = CoverBlock(cover.Output);  // a song without a cover is converted without one
    }
    platform::ChildOptions options;
    options.OutputFd = target.Fd;
    const platform::ChildResult child = platform::RunChild(
        converter, ConversionArguments(source, target, format, quality, tags, coverBlock), options, cancel);
    switch (child.Outcome) {
    // Success rests on the exit code alone. Otherwise ffmpeg's last error line is the reason, or
    // the exit code when it printed none.
    case platform::ChildOutcome::Exited:
        if (child.ExitCode == 0) {
            result.Outcome = ConversionOutcome::Converted;
            return result;
        }
        result.Reason = child.LastErrorLine.empty()
                            ? Substitute(Tr("Conversion", "ffmpeg が終了コード %1 で終わりました"),
                                         {std::to_string(child.ExitCode)})
                            : child.LastErrorLine;
        return result;
    case platform::ChildOutcome::Signalled:
        result.Reason = Substitute(Tr("Conversion", "ffmpeg がシグナル %1 で止まりました"),
                                   {std::to_string(child.Signal)});
        return result;
    case platform::ChildOutcome::Cancelled:
        result.Outcome = ConversionOutcome::Cancelled;
        return result;
    case platform::ChildOutcome::NotStarted:
        // The path was not empty, yet no program is there; this is reported like an empty path, so
        // callers handle a missing ffmpeg in one place.
        if (child.Error == ENOENT) {
            result.Outcome = ConversionOutcome::NoConverter;
            result.Reason = Tr("Conversion", "ffmpeg がインストールされていません");
        } else {
            result.Reason = Substitute(Tr("Conversion", "ffmpeg を起動できませんでした: %1"), {ErrorText(child.Error)});
        }
        return result;
    }
    return result;
}

}  // namespace sortena
