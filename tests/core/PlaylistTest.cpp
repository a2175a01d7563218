/*
 * Checks reading playlists into file paths, writing them, and naming the one a run leaves behind.
 * The table feeds bytes straight to ParsePlaylist, so encodings, line ends and path styles are
 * tested without files. ReadPlaylist is then run on a real temporary folder, where entries without
 * a file are sorted out. The last tests send written bytes back through the parser and derive
 * playlist names from list files.
 */
#include "CopyFixtures.h"
#include "core/CopyPlan.h"
#include "core/Playlist.h"

#include <gtest/gtest.h>

using namespace sortena;
using namespace sortena::testing;

namespace {

struct PlaylistCase {
    const char* Name;
    PlaylistKind Kind;
    std::string Bytes;
    std::vector<std::string> Paths;    // resolved against /music/lists/
    std::vector<std::string> Missing;  // as written
    friend void PrintTo(const PlaylistCase& c, std::ostream* os) { *os << c.Name; }
};

class Playlists : public ::testing::TestWithParam<PlaylistCase> {};

TEST_P(Playlists, GiveTheEntriesInTheirOrder)
{
    const PlaylistCase& c = GetParam();
    // With false as the last argument, paths to files that do not exist still land in Paths, which
    // these made-up folders need.
    const PlaylistEntries read = ParsePlaylist(c.Bytes, c.Kind, "/music/lists/", false);
    // An empty Refusal means the playlist was read; entries without a usable path are told in
    // Missing and do not refuse the whole.
    EXPECT_EQ(read.Refusal, "");
    EXPECT_EQ(read.Paths, c.Paths);
    EXPECT_EQ(read.Missing, c.Missing);
}

// Relative paths are joined to the folder with their ".." left in. The numbers of a PLS file are
// compared as numbers: File10 comes after File2, where sorting as text would put it before.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Playlists,
    ::testing::Values(
        PlaylistCase{"Plain", PlaylistKind::M3u, "b.mp3\na.mp3\n", {"/music/lists/b.mp3", "/music/lists/a.mp3"}, {}},
        PlaylistCase{"Extended", PlaylistKind::M3u,
                     "#EXTM3U\r\n#EXTINF:123,Artist - Song\r\n../album/01 曲.mp3\r\n#EXTINF:-1,x\r\n/abs/x.flac\r\n",
                     {"/music/lists/../album/01 曲.mp3", "/abs/x.flac"}, {}},
        PlaylistCase{"WindowsRelative", PlaylistKind::M3u, "..\\album\\a.mp3\r\n", {"/music/lists/../album/a.mp3"}, {}},
        PlaylistCase{"WindowsDriveHasNoPlaceHere", PlaylistKind::M3u, "D:\\Music\\a.mp3\n", {}, {"D:\\Music\\a.mp3"}},
        PlaylistCase{"FileUrls", PlaylistKind::M3u,
                     "file:///home/u/a%20b.mp3\nfile://localhost/home/u/%E6%9B%B2.mp3\nhttp://radio.invalid/stream\n",
                     {"/home/u/a b.mp3", "/home/u/曲.mp3"}, {"http://radio.invalid/stream"}},
        PlaylistCase{"ByteOrderMarkAndBlankLines", PlaylistKind::M3u, "\xEF\xBB\xBF" "a.mp3\n\n  \nb.mp3",
                     {"/music/lists/a.mp3", "/music/lists/b.mp3"}, {}},
        // 曲 in CP932, as a playlist saved on Japanese Windows has it.
        PlaylistCase{"Cp932", PlaylistKind::M3u, "\x8B\xC8.mp3\r\n", {"/music/lists/曲.mp3"}, {}},
        PlaylistCase{"PlsByItsNumbers", PlaylistKind::Pls,
                     "[playlist]\nFile2=b.mp3\nTitle2=B\nFile1=/abs/a.mp3\nFile10=c.mp3\nNumberOfEntries=3\nVersion=2\n",
                     {"/abs/a.mp3", "/music/lists/b.mp3", "/music/lists/c.mp3"}, {}}),
    [](const ::testing::TestParamInfo<PlaylistCase>& info) { return std::string(info.param.Name); });

TEST(PlaylistFiles, MissingFilesAreToldAndLeftOut)
{
    TempDir tmp;
    const std::string lists = tmp.MakeDir("lists");
    const std::string music = tmp.MakeDir("music");
    WriteFile(music + "a.mp3", "a");
    WriteFile(music + "c.mp3", "c");
    // Four entries: two files that exist, one relative and one absolute, one that is gone, and a
    // folder.
    WriteFile(lists + "party.m3u8", "#EXTM3U\n../music/c.mp3\n../music/gone.mp3\n" + music + "a.mp3\n../music\n");
    const PlaylistEntries read = ReadPlaylist(lists + "party.m3u8");
    EXPECT_EQ(read.Refusal, "");
    EXPECT_EQ(read.Paths, (std::vector<std::string>{lists + "../music/c.mp3", music + "a.mp3"}));
    EXPECT_EQ(read.Missing, (std::vector<std::string>{"../music/gone.mp3", "../music"}));  // a folder is no file

    // A playlist that is not there, or is a folder, gives a reason in Refusal.
    EXPECT_NE(ReadPlaylist(tmp / "none.m3u").Refusal, "");
    EXPECT_NE(ReadPlaylist(music).Refusal, "");
    // The name alone decides, whatever the case of its letters; no such file has to exist.
    EXPECT_TRUE(IsPlaylistName("A.M3U8"));
    EXPECT_TRUE(IsPlaylistName("x.pls"));
    EXPECT_FALSE(IsPlaylistName("x.mp3"));
}

TEST(PlaylistFiles, WrittenPlaylistReadsBack)
{
    const std::vector<std::string> names{"AA001_曲.mp3", "AA002_b c.mp3"};
    const std::string bytes = WriteM3u8(names);
    EXPECT_EQ(bytes, "#EXTM3U\nAA001_曲.mp3\nAA002_b c.mp3\n");
    // The written entries are bare names, so they resolve against whatever folder the playlist is
    // read from, here /stick/.
    EXPECT_EQ(ParsePlaylist(bytes, PlaylistKind::M3u, "/stick/", false).Paths,
              (std::vector<std::string>{"/stick/AA001_曲.mp3", "/stick/AA002_b c.mp3"}));
}

TEST(PlaylistFiles, ARunsPlaylistIsNamedAfterItsListFile)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/旅行.lst", "旅行.m3u8"},
        {"/home/u/mix.2024.lst", "mix.2024.m3u8"},
        {"/home/u/noext", "noext.m3u8"},
        {"lists/a.b/car", "car.m3u8"},
        {"/home/u/.hidden", ".hidden.m3u8"},
        {"", "playlist.m3u8"},
    };
    // The last extension alone is replaced, so mix.2024 keeps its dot. A dot in a folder's name or
    // at the start of the file name begins no extension, and an empty path falls back to a fixed
    // name.
    for (const auto& [list, playlist] : cases)
        EXPECT_EQ(DefaultPlaylistName(list), playlist) << list;
}

}  // namespace
