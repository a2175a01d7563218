// Tags and EXIF read from small files the test makes itself: frames of silence tagged with
// TagLib, and a bare JPEG given its EXIF by Exiv2.
#include "CopyFixtures.h"
#include "core/MediaOrder.h"
#include "core/MediaTags.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/xiphcomment.h>

#include <ctime>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>

using namespace sortena;
using namespace sortena::testing;

namespace {

// Eight MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz) of nothing: enough for TagLib to call it an MP3.
void WriteSilentMp3(const std::string& path)
{
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 8; ++i)
        out << frame;
}

void TagMp3(const std::string& path, unsigned track, const std::string& disc, bool id3v1Only = false)
{
    WriteSilentMp3(path);
    TagLib::MPEG::File file(path.c_str());
    ASSERT_TRUE(file.isValid());
    if (id3v1Only) {
        file.ID3v1Tag(true)->setTrack(track);
        ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v1));
        return;
    }
    file.ID3v2Tag(true)->setTrack(track);
    if (!disc.empty()) {
        TagLib::PropertyMap properties = file.properties();
        properties.replace("DISCNUMBER", TagLib::StringList(TagLib::String(disc)));
        file.setProperties(properties);
    }
    ASSERT_TRUE(file.save());
}

// A FLAC stream's signature and its one STREAMINFO block, marked the last: a FLAC with no audio.
void WriteEmptyFlac(const std::string& path)
{
    std::string bytes = "fLaC";
    bytes += std::string("\x80\x00\x00\x22", 4);  // last block, STREAMINFO, 34 bytes
    std::string info(34, '\0');
    info[0] = 0x10;  // minimum block size 4096
    info[2] = 0x10;  // maximum block size 4096
    info[10] = 0x0A; // 44100 Hz (20 bits) ...
    info[11] = static_cast<char>(0xC4);
    info[12] = 0x42; // ... 2 channels, 16 bits per sample
    info[13] = static_cast<char>(0xF0);
    bytes += info;
    std::ofstream(path, std::ios::binary) << bytes;
}

void WriteJpeg(const std::string& path, const std::string& taken)
{
    const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1,
                                  0,    0,    1,    0,    1,    0,    0,    0xFF, 0xD9};
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), sizeof jpeg);
    if (taken.empty())
        return;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Photo.DateTimeOriginal"] = taken;
    image->setExifData(exif);
    image->writeMetadata();
}

TEST(MediaTags, TrackAndDiscNumbersFromTheTags)
{
    TempDir tmp;
    TagMp3(tmp / "two.mp3", 2, "1/2");
    TagMp3(tmp / "disc2.mp3", 1, "2");
    TagMp3(tmp / "old.mp3", 7, "", true);
    TagMp3(tmp / "notrack.mp3", 0, "1");
    WriteSilentMp3(tmp / "bare.mp3");
    WriteFile(tmp / "text.mp3", "not audio at all");
    WriteEmptyFlac(tmp / "a.flac");
    {
        TagLib::FLAC::File flac((tmp / "a.flac").c_str());
        ASSERT_TRUE(flac.isValid());
        flac.xiphComment(true)->addField("TRACKNUMBER", "5");
        flac.xiphComment(true)->addField("DISCNUMBER", "3/3");
        ASSERT_TRUE(flac.save());
    }

    EXPECT_EQ(ReadTrackNumber(tmp / "two.mp3"), (TrackNumber{1, 2}));
    EXPECT_EQ(ReadTrackNumber(tmp / "disc2.mp3"), (TrackNumber{2, 1}));
    EXPECT_EQ(ReadTrackNumber(tmp / "old.mp3"), (TrackNumber{0, 7}));  // ID3v1 only: no disc
    EXPECT_EQ(ReadTrackNumber(tmp / "a.flac"), (TrackNumber{3, 5}));   // Vorbis comments
    EXPECT_EQ(ReadTrackNumber(tmp / "notrack.mp3"), std::nullopt);
    EXPECT_EQ(ReadTrackNumber(tmp / "bare.mp3"), std::nullopt);
    EXPECT_EQ(ReadTrackNumber(tmp / "text.mp3"), std::nullopt);
    EXPECT_EQ(ReadTrackNumber(tmp / "missing.mp3"), std::nullopt);
    EXPECT_LT(TrackNumber(1, 9), TrackNumber(2, 1));  // the disc first
}

TEST(MediaTags, TheTimeAPhotoWasTakenAndAFilesModificationTime)
{
    TempDir tmp;
    WriteJpeg(tmp / "taken.jpg", "2024:07:15 10:20:30");
    WriteJpeg(tmp / "none.jpg", "");
    WriteFile(tmp / "text.jpg", "not a picture");
    WriteJpeg(tmp / "garbled.jpg", "sometime");

    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 6;
    tm.tm_mday = 15;
    tm.tm_hour = 10;
    tm.tm_min = 20;
    tm.tm_sec = 30;
    tm.tm_isdst = -1;
    EXPECT_EQ(ReadTakenTime(tmp / "taken.jpg"), static_cast<std::int64_t>(std::mktime(&tm)));
    EXPECT_EQ(ReadTakenTime(tmp / "none.jpg"), std::nullopt);
    EXPECT_EQ(ReadTakenTime(tmp / "text.jpg"), std::nullopt);
    EXPECT_EQ(ReadTakenTime(tmp / "garbled.jpg"), std::nullopt);
    EXPECT_EQ(ReadTakenTime(tmp / "missing.jpg"), std::nullopt);

    const struct timespec times[2] = {{1000, 0}, {1700000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, (tmp / "text.jpg").c_str(), times, 0), 0);
    EXPECT_EQ(ReadModifiedTime(tmp / "text.jpg"), std::int64_t(1700000000) * 1000000000 + 123456789);
    EXPECT_EQ(ReadModifiedTime(tmp / "missing.jpg"), std::nullopt);
}

void SetModified(const std::string& path, std::int64_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::vector<std::string> NamesIn(const EntryList& list, const std::vector<std::size_t>& order)
{
    std::vector<std::string> names;
    for (std::size_t i : order)
        names.emplace_back(list[i].Name);
    return names;
}

// An album over two discs, listed in no order; a file without a track number and one that is no
// audio at all go last in the order they had.
TEST(MediaOrder, TrackOrderIsDiscThenTrackThenName)
{
    TempDir tmp;
    TagMp3(tmp / "d2t1.mp3", 1, "2/2");
    TagMp3(tmp / "x_d1t2.mp3", 2, "1/2");
    TagMp3(tmp / "notrack.mp3", 0, "");
    TagMp3(tmp / "d1t1.mp3", 1, "1");
    TagMp3(tmp / "a_d1t2.mp3", 2, "1/2");  // the same disc and track: the name decides
    WriteFile(tmp / "cover.txt", "no tags");
    TagMp3(tmp / "notrack2.mp3", 0, "");
    EntryList list;
    for (const char* name : {"d2t1.mp3", "x_d1t2.mp3", "notrack.mp3", "d1t1.mp3", "cover.txt", "a_d1t2.mp3",
                             "notrack2.mp3"})
        list.AppendPath(tmp / name);
    std::vector<std::size_t> all(list.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    const auto order = OrderByMedia(list, all, FileOrder::Track, nullptr);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(NamesIn(list, *order), (std::vector<std::string>{"d1t1.mp3", "a_d1t2.mp3", "x_d1t2.mp3", "d2t1.mp3",
                                                               "notrack.mp3", "cover.txt", "notrack2.mp3"}));
    // Only the indices given are ordered, and they are what comes back.
    const auto some = OrderByMedia(list, {0, 3, 4}, FileOrder::Track, nullptr);
    ASSERT_TRUE(some.has_value());
    EXPECT_EQ(*some, (std::vector<std::size_t>{3, 0, 4}));
}

// Photos: the time taken first, else the file's time; by modification time the EXIF is ignored.
TEST(MediaOrder, TakenFallsBackToTheFilesTimeAndModifiedIgnoresTheExif)
{
    TempDir tmp;
    WriteJpeg(tmp / "noon.jpg", "2024:07:15 12:00:00");
    WriteJpeg(tmp / "morning.jpg", "2024:07:15 08:00:00");
    WriteJpeg(tmp / "noexif.jpg", "");
    SetModified(tmp / "noon.jpg", 1000);       // copied long ago: oldest by file time
    SetModified(tmp / "morning.jpg", 3000);
    SetModified(tmp / "noexif.jpg", 2000);     // its file time is 1970, before any taken time
    EntryList list{TData(tmp / "noon.jpg"), TData(tmp / "gone.jpg"), TData(tmp / "noexif.jpg"),
                            TData(tmp / "morning.jpg")};
    const std::vector<std::size_t> all{0, 1, 2, 3};
    EXPECT_EQ(NamesIn(list, *OrderByMedia(list, all, FileOrder::Taken, nullptr)),
              (std::vector<std::string>{"noexif.jpg", "morning.jpg", "noon.jpg", "gone.jpg"}));
    EXPECT_EQ(NamesIn(list, *OrderByMedia(list, all, FileOrder::Modified, nullptr)),
              (std::vector<std::string>{"noon.jpg", "noexif.jpg", "morning.jpg", "gone.jpg"}));
}

TEST(MediaOrder, ProgressIsToldAndACancelGivesNothing)
{
    TempDir tmp;
    EntryList list;
    for (const char* name : {"a", "b", "c"}) {
        WriteFile(tmp / name, name);
        list.AppendPath(tmp / name);
    }
    std::vector<std::pair<std::size_t, std::size_t>> told;
    const auto order = OrderByMedia(list, {0, 1, 2}, FileOrder::Modified, [&](std::size_t done, std::size_t total) {
        told.emplace_back(done, total);
        return true;
    });
    EXPECT_TRUE(order.has_value());
    EXPECT_EQ(told, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 3}, {3, 3}}));
    std::size_t calls = 0;
    EXPECT_EQ(OrderByMedia(list, {0, 1, 2}, FileOrder::Modified, [&](std::size_t, std::size_t) { return ++calls < 2; }),
              std::nullopt);
    EXPECT_EQ(calls, 2u) << "the reading stops at the cancel";
}

}  // namespace
