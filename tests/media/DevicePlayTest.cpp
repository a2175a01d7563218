// A list's copies on FAT32 and exFAT as the device parts make them (tags written into each copy
// before it goes onto the medium, folders of at most five), played by the model of a device that
// sees five files a folder, one that sorts by title and reads only ID3v2.3, and one that sorts by
// track number: each plays the list's order, where the sources' own tags and one full folder do not.
#include "CopyFixtures.h"
#include "MediaFs.h"
#include "PlayerModel.h"
#include "core/CopyTags.h"
#include "core/DeviceNames.h"
#include "platform/Medium.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace sortena::testing {
namespace {

struct Song {
    const char* Name;   // the source's file name
    const char* Title;  // its own tags: titles and tracks in another order than the list's
    const char* Track;
    std::vector<std::string> Encode;
};

// The list, in the user's order.
const std::vector<Song> List = {
    {"zebra.mp3", "Zebra", "4/6", {"-id3v2_version", "4"}},
    {"apple.flac", "Apple", "6/6", {"-c:a", "flac"}},
    {"mango.m4a", "Mango", "1/6", {"-c:a", "aac"}},
    {"kiwi.mp3", "Kiwi", "2/6", {"-id3v2_version", "4"}},
    {"berry.m4a", "Berry", "5/6", {"-c:a", "aac", "-movflags", "+faststart"}},
    {"cherry.mp3", "Cherry", "3/6", {"-id3v2_version", "4"}},
};

bool MakeSong(const Song& song, const std::string& path)
{
    std::vector<std::string> args{"-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=duration=1",
                                  "-metadata", std::string("title=") + song.Title,
                                  "-metadata", std::string("track=") + song.Track};
    args.insert(args.end(), song.Encode.begin(), song.Encode.end());
    args.push_back(path);
    return RunTool("ffmpeg", args, nullptr, nullptr);
}

struct PlayCase {
    friend void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    FsKind Kind;
};

class DevicePlay : public ::testing::TestWithParam<PlayCase> {};

TEST_P(DevicePlay, EachDevicePlaysTheListsOrder)
{
    if (const std::string why = WhyNotMountable(GetParam().Kind); !why.empty())
        GTEST_SKIP() << why;
    if (FindTool("ffmpeg").empty())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/deps.sh installs it)";
    TempDir tmp;
    const std::string src = tmp.MakeDir("src");
    for (const Song& song : List)
        ASSERT_TRUE(MakeSong(song, src + song.Name)) << song.Name;
    tmp.MakeDir("fs");
    MountedFs fs(GetParam().Kind, tmp / "fs");
    ASSERT_TRUE(fs.Mount()) << fs.Error();

    // The numbered copies, in list order: tagged ones in folders of five, and the sources' bytes
    // as they are in one folder.
    const std::string tagged = fs.Dir() + "/tagged";
    const std::string plain = fs.Dir() + "/plain";
    ASSERT_EQ(mkdir(tagged.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(plain.c_str(), 0755), 0);
    const std::size_t folders = FolderCount(List.size(), 5);
    std::vector<std::string> listOrder;
    std::vector<std::string> plainOrder;
    for (std::size_t i = 0; i < List.size(); ++i) {
        const std::string number = "00" + std::to_string(i + 1);
        const std::string name = number + "_" + List[i].Name;
        const std::string folder = FolderName(FolderIndex(i, 5), folders);
        const std::string made = tmp / ("made-" + name);
        std::filesystem::copy_file(src + List[i].Name, made);
        const int fd = open(made.c_str(), O_RDWR | O_CLOEXEC);
        CopyTagRequest request;
        request.TrackNumber = i + 1;
        request.TrackTotal = List.size();
        request.TitleNumber = number;
        request.Id3v23 = true;
        ASSERT_EQ(WriteCopyTags(fd, name, request), CopyTagOutcome::Written) << name;
        close(fd);
        const std::string dir = tagged + "/" + folder;
        mkdir(dir.c_str(), 0755);
        // fusefat keeps no permissions, which copy_file would set.
        WriteFile(dir + "/" + name, ReadFile(made));
        WriteFile(plain + "/" + name, ReadFile(src + List[i].Name));
        listOrder.push_back(folder + "/" + name);
        plainOrder.push_back(name);
    }
    ASSERT_TRUE(fs.Remount()) << fs.Error();
    const int dirFd = open(fs.Dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const platform::VolumeLocation volume = platform::LocateOnVolume(dirFd);
    close(dirFd);
    ASSERT_FALSE(volume.Source.empty());

    using Order = PlayerRules::Order;
    const PlayerRules fivePerFolder{Order::Entries, 5, false};
    const PlayerRules byTitleV23{Order::Title, 0, true};
    const PlayerRules byTrack{Order::TrackNumber, 0, false};
    for (const PlayerRules& device : {fivePerFolder, byTitleV23, byTrack})
        EXPECT_EQ(Play(volume.Source, "/tagged", tagged, device), listOrder);

    // The same copies with the sources' tags in one folder: the first device misses the sixth, the
    // others play the album's order.
    std::vector<std::string> firstFive(plainOrder.begin(), plainOrder.begin() + 5);
    EXPECT_EQ(Play(volume.Source, "/plain", plain, fivePerFolder), firstFive);
    EXPECT_NE(Play(volume.Source, "/plain", plain, byTitleV23), plainOrder);
    EXPECT_NE(Play(volume.Source, "/plain", plain, byTrack), plainOrder);
}

INSTANTIATE_TEST_SUITE_P(Media, DevicePlay,
                         ::testing::Values(PlayCase{"fat32", FsKind::Fat32}, PlayCase{"exfat", FsKind::ExFat}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.Label); });

}  // namespace
}  // namespace sortena::testing
