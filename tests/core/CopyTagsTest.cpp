// Tags written into copies of short tones that ffmpeg makes for the test, read back with TagLib;
// the audio after the tag blocks is compared byte for byte and packet for packet.
#include "CopyFixtures.h"
#include "ToolRun.h"
#include "core/CopyTags.h"

#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>

using namespace sortena;
using namespace sortena::testing;

namespace {

const std::string Ffmpeg = "/usr/bin/ffmpeg";

// ffmpeg, quiet but for what is asked of it.
std::optional<std::string> RunFfmpeg(std::vector<std::string> args)
{
    // Put in front so that they act on the whole run: -nostdin keeps ffmpeg from reading the test
    // runner's input, and -v error silences all but failures. args came by value, so the caller's
    // list is not changed.
    args.insert(args.begin(), {"-nostdin", "-v", "error"});
    return RunTool(Ffmpeg, args);
}

// The MD5 of the audio stream's packets as ffmpeg demuxes them, tags and container aside.
std::string AudioPacketsMd5(const std::string& path)
{
    // -c copy hands the packets on without decoding them, so the digest covers the encoded bytes
    // themselves. The "-" sends it to standard output, which is how it becomes the result.
    return RunFfmpeg({"-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"}).value_or("(ffmpeg failed)");
}

// An ID3v2 size keeps seven bits in each of four bytes, the highest first: 00 00 02 01 is 2 * 128
// + 1 = 257. The caller must know that b has at least at + 4 bytes; Mp3Frames checks for ten
// before it asks.
std::uint32_t Syncsafe(const std::string& b, std::size_t at)
{
    return (std::uint32_t(b[at] & 0x7F) << 21) | (std::uint32_t(b[at + 1] & 0x7F) << 14) |
           (std::uint32_t(b[at + 2] & 0x7F) << 7) | std::uint32_t(b[at + 3] & 0x7F);
}

// An MP3's bytes between its ID3v2 tag and its ID3v1 tag: the MPEG frames.
std::string Mp3Frames(std::string bytes)
{
    // An ID3v1 tag is the last 128 bytes and starts with "TAG". The size is tested first because
    // the subtraction would wrap on a shorter string.
    if (bytes.size() >= 128 && bytes.compare(bytes.size() - 128, 3, "TAG") == 0)
        bytes.resize(bytes.size() - 128);
    // The size at byte 6 counts neither the ten-byte header nor the ten-byte footer that bit 0x10
    // of the flags announces. A size of 257 therefore removes 267 bytes, or 277 with a footer.
    if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0)
        bytes.erase(0, 10 + Syncsafe(bytes, 6) + ((bytes[5] & 0x10) ? 10 : 0));
    return bytes;
}

// A FLAC's bytes after its metadata blocks: the audio frames.
std::string FlacFrames(const std::string& bytes)
{
    std::size_t at = 4;  // "fLaC"
    // Each block has a four-byte header: the top bit of the first byte marks the last block, the
    // other three bytes are the length. A length of 00 00 22 is 34, so at moves from 4 to 42. The
    // size test ends the walk when no whole header is left.
    for (bool last = false; !last && at + 4 <= bytes.size();) {
        last = (bytes[at] & 0x80) != 0;
        // Each byte goes through uint8_t because char may be signed: 0x80 would otherwise widen to
        // a huge number and spoil the sum.
        const std::size_t length = (std::size_t(std::uint8_t(bytes[at + 1])) << 16) |
                                   (std::size_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]);
        at += 4 + length;
    }
    // A length that points past the end would make substr throw; held to the size, it gives an
    // empty string.
    return bytes.substr(std::min(at, bytes.size()));
}

// One row says how ffmpeg makes the source and what the tests may expect of it.
struct Format {
    // Found by GoogleTest, which would otherwise print the struct's raw bytes when a case fails.
    friend void PrintTo(const Format& f, std::ostream* os) { *os << f.Label; }
    const char* Label;
    const char* FileName;
    std::vector<std::string> Encode;  // ffmpeg's options after the input
    bool Titled;                      // the source has the title "Song", track 7/9 and disc 2
    std::string (*AudioBytes)(const std::string&);  // null: the packets alone are compared
};

// Mp3Frames takes its string by value, so its type does not fit the AudioBytes pointer; this one's
// does.
std::string Mp3AudioBytes(const std::string& b) { return Mp3Frames(b); }

// The untitled rows reach the fallback title. The two M4A rows differ in where the moov atom with
// the tags lies: with +faststart it stands before the media data, where a tag that grows can push
// the audio along.
const Format Formats[] = {
    {"Mp3Id3v24", "tone.mp3", {"-id3v2_version", "4"}, true, &Mp3AudioBytes},
    {"Mp3Id3v23WithId3v1", "tone.mp3", {"-id3v2_version", "3", "-write_id3v1", "1"}, true, &Mp3AudioBytes},
    {"Mp3Untagged", "tone.mp3", {"-id3v2_version", "0", "-write_xing", "0"}, false, &Mp3AudioBytes},
    {"Flac", "tone.flac", {"-c:a", "flac"}, true, &FlacFrames},
    {"OggVorbis", "tone.ogg", {"-c:a", "libvorbis"}, true, nullptr},
    {"OpusInOgg", "tone.ogg", {"-c:a", "libopus", "-f", "ogg"}, true, nullptr},
    {"Opus", "tone.opus", {"-c:a", "libopus"}, false, nullptr},
    {"M4aMoovFirst", "tone.m4a", {"-c:a", "aac", "-movflags", "+faststart"}, true, nullptr},
    {"M4aMoovLast", "tone.m4a", {"-c:a", "aac"}, false, nullptr},
};

// Each test gets a source and a copy of its own. Only the copy is written to, so the source stays
// as the reference for the audio.
class CopyTagsTest : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test meets empty paths.
        if (!HasTool(Ffmpeg))
            GTEST_SKIP() << "ffmpeg is not installed (scripts/deps.sh installs it)";
        const Format& f = GetParam();
        // The prefix keeps source and copy apart in one folder, while the extension, by which
        // ffmpeg chooses a container, stays the same.
        source_ = tmp_ / ("source-" + std::string(f.FileName));
        std::vector<std::string> args{"-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
        if (f.Titled)
            args.insert(args.end(), {"-metadata", "title=Song", "-metadata", "track=7/9", "-metadata", "disc=2"});
        // ffmpeg applies options to the next file named, so all that concerns the output must come
        // after -i and before the path.
        args.insert(args.end(), f.Encode.begin(), f.Encode.end());
        args.push_back(source_);
        ASSERT_TRUE(RunFfmpeg(args)) << "ffmpeg could not make " << source_;
        copy_ = tmp_ / f.FileName;
        std::filesystem::copy_file(source_, copy_);
    }

    // Opens the copy anew and closes it before returning, so the tests can then read it by path.
    // The name goes in beside the descriptor, here without its folder; other tests below pass the
    // whole path.
    CopyTagOutcome Write(const CopyTagRequest& request)
    {
        const int fd = open(copy_.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        const CopyTagOutcome outcome = WriteCopyTags(fd, GetParam().FileName, request);
        close(fd);
        return outcome;
    }

    TempDir tmp_;
    std::string source_;
    std::string copy_;
};

TEST_P(CopyTagsTest, NumbersTrackAndTitleAndKeepsTheAudio)
{
    const std::string sourceBytes = ReadFile(source_);
    CopyTagRequest request;
    request.TrackNumber = 3;
    request.TrackTotal = 12;
    // Text and not a number, so the zeros survive: "003" and the title "Song" give "003 Song". A
    // source without a title gets the fallback in that place.
    request.TitleNumber = "003";
    request.FallbackTitle = "曲の名前";
    ASSERT_EQ(Write(request), CopyTagOutcome::Written);

    const TagLib::FileRef ref(copy_.c_str());
    ASSERT_FALSE(ref.isNull());
    EXPECT_EQ(ref.tag()->title().to8Bit(true), GetParam().Titled ? "003 Song" : "003 曲の名前");
    EXPECT_EQ(ref.tag()->track(), 3u);
    const TagLib::PropertyMap properties = ref.file()->properties();
    const std::string track = properties["TRACKNUMBER"].toString().to8Bit(true);
    // The total may be stored in the track number itself or in a property of its own, depending on
    // the format. Either way nothing of the source's 7/9 may remain.
    EXPECT_TRUE(track == "3/12" || (track == "3" && properties["TRACKTOTAL"].toString() == "12")) << track;
    // The titled sources say disc 2; a numbered copy must have no disc number left.
    EXPECT_TRUE(properties["DISCNUMBER"].isEmpty()) << properties["DISCNUMBER"].toString().to8Bit(true);

    EXPECT_EQ(AudioPacketsMd5(copy_), AudioPacketsMd5(source_));
    if (GetParam().AudioBytes) {
        EXPECT_EQ(GetParam().AudioBytes(ReadFile(copy_)), GetParam().AudioBytes(sourceBytes));
    }
    EXPECT_EQ(ReadFile(source_), sourceBytes);
}

// No number is asked for, only the older ID3v2 version. For the other formats that leaves nothing
// to do, and the file must stay the same to the byte.
TEST_P(CopyTagsTest, Id3v23IsForMp3Alone)
{
    CopyTagRequest request;
    request.Id3v23 = true;
    const bool mp3 = std::string(GetParam().FileName).ends_with(".mp3");
    const std::string before = ReadFile(copy_);
    ASSERT_EQ(Write(request), mp3 ? CopyTagOutcome::Written : CopyTagOutcome::NothingAsked);
    if (!mp3) {
        EXPECT_EQ(ReadFile(copy_), before);
        return;
    }
    TagLib::MPEG::File file(copy_.c_str());
    // A file that says nothing of itself gets no empty tags.
    EXPECT_EQ(file.hasID3v2Tag(), GetParam().Titled);
    // Just one row has ffmpeg write an ID3v1 tag, so for Mp3Id3v24 the tag found here was made
    // from what the ID3v2 tag says.
    EXPECT_EQ(file.hasID3v1Tag(), GetParam().Titled);
    if (GetParam().Titled) {
        EXPECT_EQ(file.ID3v2Tag()->header()->majorVersion(), 3u);
        EXPECT_EQ(file.ID3v1Tag()->title().to8Bit(true), "Song");
        // The source's 7/9 comes down to 7: ID3v1.1 has one byte for the track and no place for a
        // total.
        EXPECT_EQ(file.ID3v1Tag()->track(), 7u);
    }
    EXPECT_EQ(Mp3Frames(ReadFile(copy_)), Mp3Frames(ReadFile(source_)));
}

// The labels become part of the test names, so they must be unique and hold letters, digits or
// underscores alone. File names would not do: several rows share one.
INSTANTIATE_TEST_SUITE_P(Formats, CopyTagsTest, ::testing::ValuesIn(Formats),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.Label); });

TEST(CopyTags, Id3v23WithNumbersGivesBothTagsTheNumbers)
{
    if (!HasTool(Ffmpeg))
        GTEST_SKIP() << "ffmpeg is not installed (scripts/deps.sh installs it)";
    TempDir tmp;
    const std::string path = tmp / "tone.mp3";
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-metadata", "title=Song", "-id3v2_version", "4",
                           path}));
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    CopyTagRequest request;
    request.TrackNumber = 300;  // past what ID3v1.1 holds
    request.TrackTotal = 400;
    request.TitleNumber = "300";
    request.Id3v23 = true;
    EXPECT_EQ(WriteCopyTags(fd, path, request), CopyTagOutcome::Written);
    close(fd);
    TagLib::MPEG::File file(path.c_str());
    ASSERT_TRUE(file.hasID3v2Tag() && file.hasID3v1Tag());
    EXPECT_EQ(file.ID3v2Tag()->header()->majorVersion(), 3u);
    EXPECT_EQ(file.ID3v2Tag()->frameListMap()["TRCK"].front()->toString().to8Bit(true), "300/400");
    EXPECT_EQ(file.ID3v1Tag()->title().to8Bit(true), "300 Song");
    // One byte holds 255 at most, so 300 is left out and reads as 0, no track. The ID3v2 tag above
    // still has it in full.
    EXPECT_EQ(file.ID3v1Tag()->track(), 0u);

    // Numbered again without --id3v23, the tag stays at the version the file has.
    const int again = open(path.c_str(), O_RDWR | O_CLOEXEC);
    // The request is used again: the total stays 400 and the title number "300"; the version flag
    // and the track change.
    request.Id3v23 = false;
    request.TrackNumber = 5;
    EXPECT_EQ(WriteCopyTags(again, path, request), CopyTagOutcome::Written);
    close(again);
    TagLib::MPEG::File reread(path.c_str());
    EXPECT_EQ(reread.ID3v2Tag()->header()->majorVersion(), 3u);
    // 5 fits the byte, so the ID3v1 tag already there is brought up to date even though Id3v23 is
    // off.
    EXPECT_EQ(reread.ID3v1Tag()->track(), 5u);
}

// Bytes is both what the file starts with and what it must hold afterwards. It is a std::string
// because some cases contain zero bytes.
struct Unwritable {
    friend void PrintTo(const Unwritable& u, std::ostream* os) { *os << u.Label; }
    const char* Label;
    const char* FileName;
    std::string Bytes;
    CopyTagOutcome Outcome;
};

class CopyTagsUnwritable : public ::testing::TestWithParam<Unwritable> {};

// Everything is asked for, so an untouched file cannot be explained by an empty request.
TEST_P(CopyTagsUnwritable, LeavesTheFileAsItWas)
{
    TempDir tmp;
    const std::string path = tmp / GetParam().FileName;
    WriteFile(path, GetParam().Bytes);
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    CopyTagRequest request;
    request.TrackNumber = 1;
    request.TrackTotal = 1;
    request.TitleNumber = "001";
    request.Id3v23 = true;
    EXPECT_EQ(WriteCopyTags(fd, path, request), GetParam().Outcome);
    close(fd);
    EXPECT_EQ(ReadFile(path), GetParam().Bytes);
}

// The lengths 8 and 12 are given because a plain literal would end at its first zero byte. The
// FLAC block promises 34 bytes and has five; the MP4 box promises 32 and the file ends after 12.
// The MP4 literal is split so that the f of "ftyp" is not read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyTagsUnwritable,
    ::testing::Values(
        Unwritable{"AnotherFormat", "photo.jpg", "\xFF\xD8\xFF\xE0 not audio", CopyTagOutcome::NotSupported},
        Unwritable{"NoExtension", "README", "text", CopyTagOutcome::NotSupported},
        Unwritable{"TextNamedMp3", "notes.mp3", std::string(4096, 'x'), CopyTagOutcome::NotSupported},
        Unwritable{"DamagedFlac", "cut.flac", std::string("fLaC\x00\x00\x00\x22", 8) + "short", CopyTagOutcome::Failed},
        Unwritable{"DamagedMp4", "cut.m4a", std::string("\x00\x00\x00\x20" "ftypM4A ", 12), CopyTagOutcome::Failed},
        Unwritable{"EmptyOgg", "empty.ogg", "", CopyTagOutcome::Failed}),
    [](const ::testing::TestParamInfo<Unwritable>& info) { return std::string(info.param.Label); });

}  // namespace
