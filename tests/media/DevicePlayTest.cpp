// A list's copies on FAT32 and exFAT as the device parts make them (tags written into each copy
// before it goes onto the medium, folders of at most five), played by the model of a device that
// sees five files a folder, one that sorts by title and reads only ID3v2.3, and one that sorts by
// track number: each plays the list's order, where the sources' own tags and one full folder do not.
#include "CopyFixtures.h"
#include "MediaFs.h"
#include "PlayerModel.h"
#include "Process.h"
#include "core/CopyTags.h"
#include "core/DeviceNames.h"
#include "platform/Medium.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// The MD5 of the audio stream's packets, tags and container aside.
std::string AudioMd5(const std::string& path)
{
    std::string out;
    RunTool("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"}, &out, nullptr);
    return out;
}

// sortena-copy itself, with --tags and --verify: twelve songs whose own titles and tracks run in
// other orders play in the list's order on a device that sorts by title and reads only ID3v2.3, and
// on one that sorts by track number; the copies read back whole and lie on the medium in list order.
TEST_P(DevicePlay, ARunWithTagsPlaysTheListsOrderAndReadsBackWhole)
{
    if (const std::string why = WhyNotMountable(GetParam().Kind); !why.empty())
        GTEST_SKIP() << why;
    if (FindTool("ffmpeg").empty())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/deps.sh installs it)";
    TempDir tmp;
    const std::string src = tmp.MakeDir("src");
    const char* const formats[] = {"mp3", "flac", "m4a"};
    std::vector<std::string> names;
    std::vector<std::string> sources;
    for (int i = 0; i < 12; ++i) {
        const std::string ext = formats[i % 3];
        const std::string name = std::string(1, static_cast<char>('a' + i)) + "song." + ext;
        // Titles run backwards against the list, tracks in a shuffled order.
        const std::string title = std::string(1, static_cast<char>('Z' - i)) + " title";
        const std::string track = std::to_string((i * 5) % 12 + 1) + "/12";
        const Song song{name.c_str(), title.c_str(), track.c_str(),
                        ext == "mp3" ? std::vector<std::string>{"-id3v2_version", "4"}
                                     : ext == "flac" ? std::vector<std::string>{"-c:a", "flac"}
                                                     : std::vector<std::string>{"-c:a", "aac"}};
        ASSERT_TRUE(MakeSong(song, src + name)) << name;
        names.push_back(name);
        sources.push_back(ReadFile(src + name));
    }
    tmp.MakeDir("fs");
    MountedFs fs(GetParam().Kind, tmp / "fs");
    ASSERT_TRUE(fs.Mount()) << fs.Error();

    using Order = PlayerRules::Order;
    struct Device {
        const char* Folder;
        std::vector<std::string> Tags;
        PlayerRules Rules;
    };
    const std::vector<Device> devices = {{"title", {"--tags", "title", "--id3v23"}, {Order::Title, 0, true}},
                                         {"track", {"--tags", "track"}, {Order::TrackNumber, 0, false}}};
    std::vector<std::string> listOrder;
    for (std::size_t i = 0; i < names.size(); ++i)
        listOrder.push_back("AA" + std::string(i < 9 ? "00" : "0") + std::to_string(i + 1) + "_" + names[i]);
    for (const Device& device : devices) {
        const std::string out = fs.Dir() + "/" + device.Folder;
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
        const std::string list = tmp / (std::string(device.Folder) + ".lst");
        std::vector<std::string> make{"--quiet", "--make-list", list, "--out", out};
        for (const std::string& name : names)
            make.push_back(src + name);
        ASSERT_EQ(RunProcess(SORTENA_COPY_EXE, make).ExitCode, 0);
        std::vector<std::string> args{"--json", "--verify"};
        args.insert(args.end(), device.Tags.begin(), device.Tags.end());
        args.push_back(list);
        const ProcessResult run = RunProcess(SORTENA_COPY_EXE, args);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const nlohmann::json result = nlohmann::json::parse(run.Out);
        EXPECT_EQ(result.at("entry_order"), "list") << device.Folder;
        for (const nlohmann::json& e : result.at("entries")) {
            EXPECT_EQ(e.at("status"), "copied") << e.dump();
            EXPECT_EQ(e.at("verified"), true) << e.dump();
        }
        EXPECT_NE(run.Err.find("読み戻して確かめました。媒体上のファイルの並びもリストの順です。"), std::string::npos) << run.Err;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(ReadFile(src + names[i]), sources[i]) << "the source " << names[i] << " is untouched";

    // What a device sees after the stick was put in again.
    ASSERT_TRUE(fs.Remount()) << fs.Error();
    const int dirFd = open(fs.Dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const platform::VolumeLocation volume = platform::LocateOnVolume(dirFd);
    close(dirFd);
    ASSERT_FALSE(volume.Source.empty());
    for (const Device& device : devices) {
        const std::string mounted = fs.Dir() + "/" + device.Folder;
        EXPECT_EQ(Play(volume.Source, std::string("/") + device.Folder, mounted, device.Rules), listOrder) << device.Folder;
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(AudioMd5(mounted + "/" + listOrder[i]), AudioMd5(src + names[i])) << listOrder[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Media, DevicePlay,
                         ::testing::Values(PlayCase{"fat32", FsKind::Fat32}, PlayCase{"exfat", FsKind::ExFat}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.Label); });

}  // namespace
}  // namespace sortena::testing
