// The settings of a conversion, and conversions through the real ffmpeg of tones the tests make
// with it (FLAC, Opus, M4A and MP3, tagged, most with a cover), read back with TagLib.
#include "CopyFixtures.h"
#include "PlanEntries.h"
#include "core/Conversion.h"
#include "core/CopyPlan.h"
#include "core/CopyTags.h"
#include "core/MediaTags.h"

#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>

#include <taglib/flacpicture.h>

#include <dirent.h>
#include <memory>
#include <fcntl.h>
#include <atomic>
#include <thread>

using namespace sortena;
using namespace sortena::testing;
using platform::CopyStatus;

// Checks how conversion settings are read and worded, then runs conversions and looks at what
// lands on disk. The settings tests start no process. The others build their sources with MakeTone
// or Make, hand them to ConvertAudio directly or to MakeCopyPlan and ExecutePlan, and inspect the
// copies through IsOfFormat, CoverOf and the tag and length readers. Ffmpeg() looks the program up
// once and shares the path with them. The cancel tests raise their signal from a second thread,
// and count child processes afterwards to show that nothing is still running.
TEST(ConversionSettings, FormatsAndQualities)
{
    // Format names are matched without regard to case or surrounding blanks; an unknown name gives
    // no value rather than a default.
    EXPECT_EQ(ParseAudioFormat("MP3"), AudioFormat::Mp3);
    EXPECT_EQ(ParseAudioFormat(" opus "), AudioFormat::Opus);
    EXPECT_EQ(ParseAudioFormat("wma"), std::nullopt);
    EXPECT_EQ(FormatExtension(AudioFormat::M4a), "m4a");

    struct Case {
        AudioFormat Format;
        const char* Text;
        std::optional<int> Quality;
    };
    // MP3 takes a grade from 0 to 9, with or without a V in either case, so V10 and 192k are
    // refused. The other formats take a bit rate with an optional k, within limits of their own:
    // 6K is fine for Opus, while 16k is too low for M4A. An empty third field means the text must
    // be refused.
    const Case cases[] = {
        {AudioFormat::Mp3, "V2", 2},     {AudioFormat::Mp3, "v0", 0},      {AudioFormat::Mp3, "9", 9},
        {AudioFormat::Mp3, "V10", {}},   {AudioFormat::Mp3, "192k", {}},   {AudioFormat::Mp3, "", {}},
        {AudioFormat::M4a, "192k", 192}, {AudioFormat::Ogg, "128", 128},   {AudioFormat::Opus, "6K", 6},
        {AudioFormat::M4a, "16k", {}},   {AudioFormat::Opus, "513k", {}},  {AudioFormat::Ogg, "V2", {}},
        {AudioFormat::Ogg, "1e3", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseQuality(c.Format, c.Text), c.Quality) << c.Text;
    EXPECT_EQ(DefaultQuality(AudioFormat::Mp3), 2);
    EXPECT_EQ(DefaultQuality(AudioFormat::Opus), 192);
    EXPECT_EQ(QualityText(AudioFormat::Mp3, 2), "V2");
    EXPECT_EQ(QualityText(AudioFormat::Ogg, 160), "160k");
}

TEST(ConversionSettings, WhatTheDevicePlaysDecidesWhatIsConverted)
{
    const auto plays = ParsePlayedFormats(" mp3, .M4A ,wma,mp3");
    // The result is an optional that is dereferenced from here on, so a refusal has to end the
    // test.
    ASSERT_TRUE(plays);
    // Blanks, a leading dot and upper case are normalised, and the second mp3 is dropped while the
    // order of first mention stays.
    EXPECT_EQ(plays->Extensions, (std::vector<std::string>{"mp3", "m4a", "wma"}));
    // One bad item refuses the whole list: nothing between two commas, a blank or slash inside a
    // name, or a dot with no name behind it.
    for (const char* bad : {"mp3,,m4a", "m p3", "mp3/", ",", "."})
        EXPECT_FALSE(ParsePlayedFormats(bad)) << bad;
    ASSERT_TRUE(ParsePlayedFormats(""));
    EXPECT_TRUE(ParsePlayedFormats("")->PlaysEverything());

    EXPECT_TRUE(NeedsConversion(*plays, "Song.FLAC"));
    // Only the part after the last dot counts, so a.b.opus is an Opus file.
    EXPECT_TRUE(NeedsConversion(*plays, "a.b.opus"));
    EXPECT_FALSE(NeedsConversion(*plays, "song.Mp3"));
    EXPECT_FALSE(NeedsConversion(*plays, "photo.jpg")) << "what is not sound is copied as it is";
    // A bare word has no extension, and neither has a name whose only dot is its first character;
    // both are copied unconverted.
    EXPECT_FALSE(NeedsConversion(*plays, "flac"));
    EXPECT_FALSE(NeedsConversion(*plays, ".flac"));
    EXPECT_FALSE(NeedsConversion(PlayedFormats{}, "song.flac")) << "a device that plays everything";
}

TEST(ConversionSettings, Texts)
{
    // The source's extension is shown in lower case, however the file spells it.
    EXPECT_EQ(ConversionText("FLAC", AudioFormat::Mp3), "変換 (flac → mp3)");
    EXPECT_NE(MissingConverterText(3).find("3 件"), std::string::npos);
    EXPECT_NE(MissingConverterText(3).find("ffmpeg"), std::string::npos);
}

TEST(ConversionSettings, PictureBoxes)
{
    EXPECT_EQ(ParsePictureBox("1920x1080"), (PictureBox{1920, 1080}));
    EXPECT_EQ(ParsePictureBox(" 800 X 600 "), (PictureBox{800, 600}));
    // The multiplication sign separates the sides just as x and X do.
    EXPECT_EQ(ParsePictureBox("1024\u00d7768"), (PictureBox{1024, 768}));
    // Both sides must be whole numbers above zero, and there is an upper limit too, which 99999
    // exceeds.
    for (const char* bad : {"", "x", "1920x", "x1080", "0x10", "-1x5", "99999x1", "1920*1080", "19.2x10"})
        EXPECT_FALSE(ParsePictureBox(bad)) << bad;
}

namespace {

std::string Ffmpeg()
{
    // Looked up on the first call and kept for the whole process. A later change of PATH does not
    // reach it, which is why the NoFfmpeg test calls FindConverter itself.
    static const std::string path = FindConverter();
    return path;
}

// Runs ffmpeg to make a test file; fails the test when it cannot.
void Make(std::vector<std::string> args)
{
    // These go before the caller's arguments, with the program's own name first. -nostdin keeps
    // ffmpeg off the terminal, -y lets it overwrite, and the log level leaves only errors, so the
    // last line reported below is a useful one.
    args.insert(args.begin(), {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"});
    const platform::ChildResult r = platform::RunChild(Ffmpeg(), args);
    // A fatal assertion returns from this function only; the calling test is marked failed but
    // carries on.
    ASSERT_TRUE(r.Succeeded()) << r.LastErrorLine;
}

// Track and disc carry totals (3/9, 1/2). Formats may keep or drop the total, so the tests compare
// only the first digit.
const std::vector<std::string> kTags = {"-metadata", "title=春の歌", "-metadata", "artist=The Artist",
                                        "-metadata", "album=An Album", "-metadata", "track=3/9",
                                        "-metadata", "disc=1/2", "-metadata", "date=2020"};

// A tagged tone of three seconds in the format the extension names; all but Opus with an
// 800×600 cover.
void MakeTone(const TempDir& dir, const std::string& name)
{
    // Made once per folder and reused by later tones there, so a folder that is listed or copied
    // as a whole should not be the one tones are made in.
    const std::string cover = dir / "cover.png";
    if (!Exists(cover))
        Make({"-f", "lavfi", "-i", "testsrc=size=800x600:rate=1", "-frames:v", "1", cover});
    const std::string ext = LowerExtension(name);
    std::vector<std::string> args = {"-f", "lavfi", "-i", "sine=frequency=440:duration=3"};
    // The tone is input 0 and the picture input 1, hence the two maps; attached_pic marks the
    // picture stream as a cover instead of a video track.
    if (ext != "opus")
        args.insert(args.end(), {"-i", cover, "-map", "0:a", "-map", "1:v", "-disposition:v", "attached_pic"});
    // The PNG cover is encoded again as JPEG for these two containers.
    if (ext == "m4a" || ext == "mp3")
        args.insert(args.end(), {"-c:v", "mjpeg"});
    args.insert(args.end(), kTags.begin(), kTags.end());
    if (ext == "mp3")
        args.insert(args.end(), {"-id3v2_version", "3"});
    // Naming the file protocol outright keeps a colon in a name such as -tone:1.flac from being
    // taken for a protocol.
    args.push_back("file:" + (dir / name));
    Make(args);
}

// Width and height from a JPEG's frame header; 0×0 when there is none.
std::pair<int, int> JpegSize(const std::string& bytes)
{
    // Starts behind the two-byte start marker. The bound keeps i + 8, the furthest byte read
    // below, inside the data even when the file is cut short.
    for (std::size_t i = 2; i + 9 < bytes.size();) {
        // A segment must begin with 0xFF; anything else means the walk is out of step.
        if (static_cast<unsigned char>(bytes[i]) != 0xFF)
            return {0, 0};
        const unsigned char marker = static_cast<unsigned char>(bytes[i + 1]);
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
        // Frame headers hold marker (2 bytes), length (2), precision (1), height (2), width (2),
        // all big-endian. A 500×375 picture has 01 77 at i + 5 (375) and 01 F4 at i + 7 (500); the
        // height comes first in the file but second in the result.
        if (marker >= 0xC0 && marker <= 0xC2)
            return {at(i + 7) << 8 | at(i + 8), at(i + 5) << 8 | at(i + 6)};
        // The length counts its own two bytes but not the marker's. A segment at 2 with length 16
        // puts the next one at 2 + 2 + 16 = 20.
        i += 2 + (at(i + 2) << 8 | at(i + 3));
    }
    return {0, 0};
}

// The cover a copy carries; empty when it has none.
std::string CoverOf(const std::string& path, AudioFormat format)
{
    if (format == AudioFormat::Mp3) {
        TagLib::MPEG::File file(path.c_str());
        if (!file.ID3v2Tag())
            return {};
        const auto frames = file.ID3v2Tag()->frameListMap()["APIC"];
        if (frames.isEmpty())
            return {};
        const auto bytes = static_cast<TagLib::ID3v2::AttachedPictureFrame*>(frames.front())->picture();
        // Copied out while the file object lives, since the frame belongs to its tag.
        return std::string(bytes.data(), bytes.size());
    }
    if (format == AudioFormat::M4a) {
        TagLib::MP4::File file(path.c_str());
        if (!file.tag() || !file.tag()->contains("covr"))
            return {};
        const auto list = file.tag()->item("covr").toCoverArtList();
        return list.isEmpty() ? std::string() : std::string(list.front().data().data(), list.front().data().size());
    }
    // The base class gives both branches one owner. It has to outlive comment and the picture
    // taken from it, which belong to the file.
    std::unique_ptr<TagLib::Ogg::File> file;
    TagLib::Ogg::XiphComment* comment = nullptr;
    if (format == AudioFormat::Ogg) {
        auto* vorbis = new TagLib::Ogg::Vorbis::File(path.c_str());
        file.reset(vorbis);
        comment = vorbis->tag();
    } else {
        auto* opus = new TagLib::Ogg::Opus::File(path.c_str());
        file.reset(opus);
        comment = opus->tag();
    }
    if (!comment || comment->pictureList().isEmpty())
        return {};
    const auto* picture = comment->pictureList().front();
    // This kind of picture block states its own type, MIME type and size beside the image, so
    // these are checked against the JPEG itself. A mismatch fails the test, yet the bytes are
    // still returned.
    EXPECT_EQ(picture->type(), TagLib::FLAC::Picture::FrontCover);
    EXPECT_EQ(picture->mimeType(), "image/jpeg");
    EXPECT_EQ(std::make_pair(picture->width(), picture->height()), JpegSize(std::string(picture->data().data(), picture->data().size())));
    return std::string(picture->data().data(), picture->data().size());
}

// The file is of the format, as TagLib reads it (not merely named so).
bool IsOfFormat(const std::string& path, AudioFormat format)
{
    switch (format) {
    // An MP3 must also yield audio properties, not just open as valid.
    case AudioFormat::Mp3: return TagLib::MPEG::File(path.c_str()).isValid() && TagLib::MPEG::File(path.c_str()).audioProperties();
    case AudioFormat::M4a: return TagLib::MP4::File(path.c_str()).isValid();
    case AudioFormat::Ogg: return TagLib::Ogg::Vorbis::File(path.c_str()).isValid();
    case AudioFormat::Opus: return TagLib::Ogg::Opus::File(path.c_str()).isValid();
    }
    return false;
}

// Finds children by the parent id in each process's status file under /proc. A child that has
// exited but was not waited for still has an entry there, so an empty result means ended and
// reaped.
std::vector<pid_t> ChildrenOfThisProcess()
{
    std::vector<pid_t> children;
    const std::string self = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        // Entries that are not processes, and processes that end meanwhile, read as empty text and
        // match nothing, so stoi below sees only numeric names.
        const std::string status = ReadFile(std::string("/proc/") + e->d_name + "/status");
        const std::size_t at = status.find("\nPPid:\t");
        // The label is 7 bytes long, newline and tab included. Comparing the closing newline as
        // well keeps parent 12 from matching 123.
        if (at != std::string::npos && status.compare(at + 7, self.size() + 1, self + "\n") == 0)
            children.push_back(std::stoi(e->d_name));
    }
    if (proc)
        closedir(proc);
    return children;
}

// One conversion to try. SourceHasCover has to agree with MakeTone, which gives Opus sources no
// cover.
struct ConversionCase {
    const char* Source;
    AudioFormat Target;
    bool SourceHasCover;
    const char* Name;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.Name; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

}  // namespace

TEST_P(Conversion, MakesTheTargetFormatWithTagsAndCover)
{
    ASSERT_FALSE(Ffmpeg().empty()) << "scripts/deps.sh installs ffmpeg";
    const ConversionCase& c = GetParam();
    TempDir dir;
    const std::string source = dir / c.Source;
    MakeTone(dir, c.Source);
    const std::string before = ReadFile(source);

    // Into an unnamed file, as the output folder's temporaries are, named once it is made.
    const std::string copy = dir / "copy";
    // O_TMPFILE needs the folder's path and write access; the file has no name and vanishes when
    // its last descriptor is closed.
    const int fd = open(dir.Path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const ConversionResult r = ConvertAudio(Ffmpeg(), source, ConversionTarget{fd, {}}, c.Target,
                                            DefaultQuality(c.Target), ReadSongTags(source));
    ASSERT_EQ(r.Outcome, ConversionOutcome::Converted) << r.Reason;
    // Following the /proc link gives the open file a name, which must happen before the close. The
    // name has no extension, so the checks below depend on the content.
    ASSERT_EQ(linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), AT_FDCWD, copy.c_str(), AT_SYMLINK_FOLLOW), 0);
    close(fd);
    EXPECT_EQ(ReadFile(source), before) << "the source is never touched";

    EXPECT_TRUE(IsOfFormat(copy, c.Target));
    const SongTags tags = ReadSongTags(copy);
    EXPECT_EQ(tags.Title, "春の歌");
    EXPECT_EQ(tags.Artist, "The Artist");
    EXPECT_EQ(tags.Album, "An Album");
    EXPECT_EQ(tags.Track.substr(0, 1), "3");
    EXPECT_EQ(tags.Disc.substr(0, 1), "1");
    EXPECT_EQ(tags.Date.substr(0, 4), "2020");
    const auto length = ReadAudioLength(copy);
    ASSERT_TRUE(length);
    // Codecs pad or trim a little at the ends, so 2850 to 3150 ms passes.
    EXPECT_NEAR(static_cast<double>(*length), 3000.0, 150.0);
    const std::uint64_t estimate = EstimatedConvertedSize(c.Target, DefaultQuality(c.Target), *length);
    // The estimate has to be an upper bound, because the plan reserves room by it.
    EXPECT_LE(std::filesystem::file_size(copy), estimate);

    if (c.SourceHasCover) {
        const auto [w, h] = JpegSize(CoverOf(copy, c.Target));
        // The longer side sets the scale: 800 becomes 500, and 600 × 500 / 800 = 375.
        EXPECT_EQ(w, 500) << "an 800×600 cover is scaled down to 500 px";
        EXPECT_EQ(h, 375);
    }
}

// The first source name has a leading dash and a colon, to show that such a name still reaches
// ffmpeg as a file. The lambda's names become part of the test names, so they must be unique and
// plain letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Tones, Conversion,
    ::testing::Values(ConversionCase{"-tone:1.flac", AudioFormat::Mp3, true, "FlacToMp3"},
                      ConversionCase{"tone.opus", AudioFormat::Mp3, false, "OpusToMp3"},
                      ConversionCase{"tone.m4a", AudioFormat::Mp3, true, "M4aToMp3"},
                      ConversionCase{"tone.flac", AudioFormat::M4a, true, "FlacToM4a"},
                      ConversionCase{"tone.flac", AudioFormat::Ogg, true, "FlacToOgg"},
                      ConversionCase{"tone.mp3", AudioFormat::Opus, true, "Mp3ToOpus"},
                      ConversionCase{"tone.opus", AudioFormat::Ogg, false, "OpusToOgg"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ConversionFailure, ADamagedSourceGivesFfmpegsLastLine)
{
    ASSERT_FALSE(Ffmpeg().empty());
    TempDir dir;
    // The right signature followed by junk: it looks like FLAC at first but cannot be decoded.
    WriteFile(dir / "broken.flac", "fLaC" + std::string(4000, '\x5a'));
    const int fd = open((dir / "copy").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const ConversionResult r =
        ConvertAudio(Ffmpeg(), dir / "broken.flac", ConversionTarget{fd, {}}, AudioFormat::Mp3, 2, {});
    close(fd);
    EXPECT_EQ(r.Outcome, ConversionOutcome::Failed);
    EXPECT_FALSE(r.Reason.empty());
    EXPECT_EQ(r.Reason.find('\n'), std::string::npos);
    EXPECT_NE(r.Reason.find("broken.flac"), std::string::npos) << r.Reason;
}

TEST(ConversionFailure, NoFfmpeg)
{
    TempDir dir;
    // The temporary folder is empty, so a search along PATH finds no program.
    const ScopedVariable path("PATH", dir.Path());
    EXPECT_EQ(FindConverter(), "");
    const ConversionResult r = ConvertAudio("", dir / "a.flac", ConversionTarget{-1, dir / "a.mp3"}, AudioFormat::Mp3, 2, {});
    EXPECT_EQ(r.Outcome, ConversionOutcome::NoConverter);
    EXPECT_FALSE(r.Reason.empty());
    // A path at which no program exists is reported the same way as an empty path, not as a failed
    // conversion.
    EXPECT_EQ(ConvertAudio(dir / "ffmpeg", dir / "a.flac", ConversionTarget{-1, dir / "a.mp3"}, AudioFormat::Mp3, 2, {})
                  .Outcome,
              ConversionOutcome::NoConverter);
    EXPECT_FALSE(Exists(dir / "a.mp3"));
}

TEST(ConversionCancel, EndsFfmpegAtOnce)
{
    ASSERT_FALSE(Ffmpeg().empty());
    TempDir dir;
    // Two minutes of noise keep the encoder busy long enough for the cancel to arrive in the
    // middle.
    Make({"-f", "lavfi", "-i", "anoisesrc=d=120:c=pink", "-ac", "2", dir / "long.flac"});
    const std::string copy = dir / "copy.mp3";
    platform::CancelSignal cancel;
    std::thread raiser([&] {
        // Waits for the first bytes of output, so that the signal meets a running conversion and
        // not one still starting.
        while (!Exists(copy) || std::filesystem::file_size(copy) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        cancel.Raise();
    });
    const ConversionResult r =
        ConvertAudio(Ffmpeg(), dir / "long.flac", ConversionTarget{-1, copy}, AudioFormat::Mp3, 2, {}, &cancel);
    raiser.join();
    EXPECT_EQ(r.Outcome, ConversionOutcome::Cancelled);
    EXPECT_EQ(ChildrenOfThisProcess(), std::vector<pid_t>{}) << "no ffmpeg is left running";
    // The cut-off file may have no readable length; if it has one, it must be below 100 of the 120
    // seconds.
    const auto partial = ReadAudioLength(copy);
    EXPECT_TRUE(!partial || *partial < 100000) << "ended before it was done";
}

// Runs with a device that plays MP3 and M4A: the other songs converted in parallel, every copy
// published in list order.
class ConvertingRun : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests need not look for
    // ffmpeg themselves.
    void SetUp() override
    {
        ASSERT_FALSE(Ffmpeg().empty());
        Src = Tmp.MakeDir("src");
        Out = Tmp.MakeDir("out");
        Request.OutDirText = Tmp / "out";
        Request.Device.Plays = *ParsePlayedFormats("mp3,m4a");
        Request.Device.ConvertTo = AudioFormat::Mp3;
        // The plan takes a song's length from this function to estimate the size of its converted
        // copy.
        Request.AudioLength = &ReadAudioLength;
    }

    TempDir Tmp;
    // Src and Out end in a slash, so file names are appended to them directly.
    std::string Src;
    std::string Out;
    PlanRequest Request;
};

TEST_F(ConvertingRun, ConvertsWhatTheDeviceDoesNotPlayAndKeepsListOrder)
{
    // Tones are made apart from the source folder, which keeps the shared cover.png out of it.
    TempDir tones;
    const std::vector<std::string> names = {"a.mp3", "b.flac", "c.opus", "d.m4a", "e.flac", "notes.txt"};
    EntryList list;
    for (const std::string& name : names) {
        if (name == "notes.txt")
            WriteFile(Src + name, "not a song");
        else
            MakeTone(tones, name), std::filesystem::copy_file(tones / name, Src + name);
        list.Append(Src, name, "AA");
    }
    WriteFile(Src + "broken.flac", "fLaC" + std::string(3000, 'x'));
    list.Append(Src, "broken.flac", "AA");

    const CopyPlan plan = MakeCopyPlan(list, Request);
    const std::vector<PlanEntry> entries = EntriesOf(plan);
    // The second entry gets number 002, and its extension becomes that of the format it is
    // converted to.
    EXPECT_EQ(entries[1].TargetName, "AA002_b.mp3");
    EXPECT_EQ(entries[1].Convert, AudioFormat::Mp3);
    EXPECT_FALSE(entries[0].Convert);
    EXPECT_FALSE(entries[3].Convert);
    EXPECT_FALSE(entries[5].Convert) << "what is not a song is copied as it is";
    // The room a converted copy takes comes from its length, not from the FLAC's size.
    EXPECT_EQ(entries[1].Size, EstimatedConvertedSize(AudioFormat::Mp3, 2, *ReadAudioLength(Src + "b.flac")));

    std::vector<std::string> published;
    RunCallbacks callbacks;
    callbacks.OnResult = [&](const PlanEntry& e, const EntryResult&) { published.push_back(e.TargetName); };
    const RunResult run = ExecutePlan(plan, callbacks);
    // Results are reported for failures too, so the broken song appears here under its planned
    // name although no such file is made.
    EXPECT_EQ(published, (std::vector<std::string>{"AA001_a.mp3", "AA002_b.mp3", "AA003_c.mp3", "AA004_d.m4a",
                                                   "AA005_e.mp3", "AA006_notes.txt", "AA007_broken.mp3"}));
    ASSERT_EQ(run.Results.size(), 7u);
    EXPECT_EQ(run.Copied, 6u);
    EXPECT_EQ(run.Results[6].Status, CopyStatus::ConversionFailed);
    EXPECT_NE(ResultText(run.Results[6]).find("broken.flac"), std::string::npos) << ResultText(run.Results[6]);
    // Songs the device plays are copied byte for byte, not encoded again.
    EXPECT_EQ(ReadFile(Out + "AA001_a.mp3"), ReadFile(Src + "a.mp3"));
    EXPECT_EQ(ReadFile(Out + "AA004_d.m4a"), ReadFile(Src + "d.m4a"));
    for (const char* converted : {"AA002_b.mp3", "AA003_c.mp3", "AA005_e.mp3"}) {
        EXPECT_TRUE(IsOfFormat(Out + converted, AudioFormat::Mp3)) << converted;
        EXPECT_EQ(ReadSongTags(Out + converted).Title, "春の歌") << converted;
        EXPECT_NEAR(static_cast<double>(ReadAudioLength(Out + converted).value_or(0)), 3000.0, 150.0) << converted;
    }
    EXPECT_FALSE(Exists(Out + "AA007_broken.mp3"));
    EXPECT_EQ(Listing(Out).size(), 6u) << "nothing but the copies";
}

// A converted copy gets the run's tags too; one whose tag write broke off may be spoilt and is
// not published.
TEST_F(ConvertingRun, TagsAConvertedCopyAndDropsOneWhoseTagWriteBrokeOff)
{
    TempDir tones;
    EntryList list;
    for (const std::string name : {"good.flac", "bad.flac"}) {
        MakeTone(tones, name);
        std::filesystem::copy_file(tones / name, Src + name);
        list.Append(Src, name, "AA");
    }
    Request.Tags.Title = true;
    RunCallbacks callbacks;
    // Stands in for the real tag writer. The good song is passed on to it; the bad one is cut to
    // 10 bytes and reported as out of space, like a write that stopped halfway.
    callbacks.WriteTags = [](int fd, std::string_view name, const CopyTagRequest& request, int* error) {
        if (name.find("bad") == std::string_view::npos)
            return WriteCopyTags(fd, name, request, error);
        *error = ftruncate(fd, 10) == 0 ? ENOSPC : errno;
        return CopyTagOutcome::Failed;
    };
    const RunResult run = ExecutePlan(MakeCopyPlan(list, Request), callbacks);
    ASSERT_EQ(run.Results.size(), 2u);
    EXPECT_EQ(run.Results[0].Status, CopyStatus::Copied);
    // The run's title tag puts the entry's number before the song's own title.
    EXPECT_EQ(ReadSongTags(Out + "AA001_good.mp3").Title, "001 春の歌");
    // The encoding itself succeeded, yet the entry counts as a failed conversion, because a
    // half-written copy must not be published.
    EXPECT_EQ(run.Results[1].Status, CopyStatus::ConversionFailed);
    EXPECT_NE(ResultText(run.Results[1]).find("タグを書けませんでした"), std::string::npos) << ResultText(run.Results[1]);
    EXPECT_FALSE(Exists(Out + "AA002_bad.mp3"));
}

TEST_F(ConvertingRun, ACancelEndsTheConversionsAndLeavesOnlyWholeCopies)
{
    EntryList list;
    // Not real sound, but its extension is one the device plays, so it is copied without ffmpeg
    // and can be finished before the cancel.
    WriteFile(Src + "first.mp3", std::string(1000, 'm'));
    list.Append(Src, "first.mp3", "AA");
    Make({"-f", "lavfi", "-i", "anoisesrc=d=300:c=pink", "-ac", "2", Src + "long.flac"});
    for (int i = 0; i < 4; ++i) {
        // Hard links give four long sources for the cost of encoding one; long.flac itself is not
        // in the list.
        std::filesystem::create_hard_link(Src + "long.flac", Src + "long" + std::to_string(i) + ".flac");
        list.Append(Src, "long" + std::to_string(i) + ".flac", "AA");
    }
    const CopyPlan plan = MakeCopyPlan(list, Request);
    std::atomic<bool> cancel{false};
    // Started after Make has returned and its ffmpeg is gone, so the first child seen belongs to
    // the run.
    std::thread canceller([&] {
        // Once ffmpeg runs, as a user would press Cancel.
        while (ChildrenOfThisProcess().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    RunCallbacks callbacks;
    callbacks.CancelRequested = [&] { return cancel.load(); };
    std::size_t mostConverting = 0;
    // The count falls back as conversions end, so the highest value seen is kept.
    callbacks.OnProgress = [&](const RunProgress& p) { mostConverting = std::max(mostConverting, p.Converting); };
    const RunResult run = ExecutePlan(plan, callbacks);
    canceller.join();
    EXPECT_GE(mostConverting, 1u) << "the progress shows the conversions under way";
    EXPECT_EQ(ConvertingText(0), "");
    EXPECT_EQ(ConvertingText(3), "（変換中 3 件）");
    EXPECT_TRUE(run.Cancelled);
    EXPECT_EQ(run.Copied, 1u);
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"AA001_first.mp3"}) << "no partial conversion";
    EXPECT_EQ(ChildrenOfThisProcess(), std::vector<pid_t>{}) << "every ffmpeg was ended";
}
