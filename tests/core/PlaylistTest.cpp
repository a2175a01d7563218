#include "CopyFixtures.h"
#include "core/CopyPlan.h"
#include "core/Playlist.h"
#include "platform/System.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sortena;
using namespace sortena::testing;

namespace {

struct PlaylistCase {
    const char* Name;
    PlaylistKind Kind;  // as the file's name tells it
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

const std::string Xspf = R"(<?xml version="1.0" encoding="UTF-8"?>
<playlist xmlns="http://xspf.org/ns/0/" version="1">
  <title>Mix</title>
  <location>http://example.invalid/this-playlist.xspf</location>
  <trackList>
    <track><location>file:///home/u/%E6%98%A5%20-%20x.flac</location><title>x</title></track>
    <track>
      <title>B &amp; C</title>
      <location>sub/B%20&amp;%20C.mp3</location>
    </track>
    <track><location>http://radio.invalid/stream</location></track>
    <track><title>no location</title></track>
  </trackList>
</playlist>
)";

INSTANTIATE_TEST_SUITE_P(
    Kinds, Playlists,
    ::testing::Values(
        PlaylistCase{"Plain", PlaylistKind::M3u, "b.mp3\na.mp3\n", {"/music/lists/b.mp3", "/music/lists/a.mp3"}, {}},
        PlaylistCase{"Extended", PlaylistKind::M3u,
                     "#EXTM3U\r\n#EXTINF:123,Artist - Song\r\n../album/01 曲.mp3\r\n#EXTINF:-1,x\r\n/abs/x.flac\r\n",
                     {"/music/lists/../album/01 曲.mp3", "/abs/x.flac"}, {}},
        // iTunes ends lines with a bare CR.
        PlaylistCase{"CrLineEnds", PlaylistKind::M3u, "#EXTM3U\r#EXTINF:1,A\ra.mp3\rb.mp3\r",
                     {"/music/lists/a.mp3", "/music/lists/b.mp3"}, {}},
        PlaylistCase{"MixedLineEnds", PlaylistKind::M3u8, "a.mp3\r\n\r\nb.mp3\rc.mp3\n\nd.mp3",
                     {"/music/lists/a.mp3", "/music/lists/b.mp3", "/music/lists/c.mp3", "/music/lists/d.mp3"}, {}},
        PlaylistCase{"PlsCrLineEnds", PlaylistKind::Pls, "[playlist]\rFile1=a.mp3\rFile2=b.mp3\rNumberOfEntries=2\r",
                     {"/music/lists/a.mp3", "/music/lists/b.mp3"}, {}},
        PlaylistCase{"WindowsRelative", PlaylistKind::M3u, "..\\album\\a.mp3\r\n", {"/music/lists/../album/a.mp3"}, {}},
        PlaylistCase{"WindowsDriveHasNoPlaceHere", PlaylistKind::M3u, "D:\\Music\\a.mp3\n", {}, {"D:\\Music\\a.mp3"}},
        PlaylistCase{"FileUris", PlaylistKind::M3u,
                     "file:///home/u/a%20b.mp3\nfile://localhost/home/u/%E6%9B%B2.mp3\nFILE:/home/u/one%2Fslash.mp3\n"
                     "file://nas/share/x.mp3\nhttp://radio.invalid/stream\n",
                     {"/home/u/a b.mp3", "/home/u/曲.mp3", "/home/u/one/slash.mp3"},
                     {"file://nas/share/x.mp3", "http://radio.invalid/stream"}},
        PlaylistCase{"ByteOrderMarkAndBlankLines", PlaylistKind::M3u, "\xEF\xBB\xBF" "a.mp3\n\n  \nb.mp3",
                     {"/music/lists/a.mp3", "/music/lists/b.mp3"}, {}},
        PlaylistCase{"Utf16LittleEndian", PlaylistKind::M3u8, std::string("\xFF\xFE#\0\n\0a\0.\0m\0p\0003\0\r\0\n\0\xF2\x66.\0", 24),
                     {"/music/lists/a.mp3", "/music/lists/曲."}, {}},
        PlaylistCase{"Utf16BigEndianWithSurrogates", PlaylistKind::M3u, std::string("\xFE\xFF\0a\xD8\x3C\xDF\xB5\0\n", 10),
                     {"/music/lists/a🎵"}, {}},
        // 曲 in CP932, as a playlist saved on Japanese Windows has it.
        PlaylistCase{"Cp932Kanji", PlaylistKind::M3u, "\x8B\xC8.mp3\r\n", {"/music/lists/曲.mp3"}, {}},
        // アルバム after Latin letters: its kana make it Japanese though bytes stand between letters.
        PlaylistCase{"Cp932Kana", PlaylistKind::M3u, "Best\x83\x41\x83\x8B\x83\x6F\x83\x80/a.mp3\n",
                     {"/music/lists/Bestアルバム/a.mp3"}, {}},
        // Western names in CP1252: é before '.' is no CP932 at all, "ée" and "’t" are CP932 kanji
        // between letters, "öy" a user-defined character of CP932.
        PlaylistCase{"Cp1252", PlaylistKind::M3u, "Caf\xE9.mp3\nRen\xE9" "e.mp3\nDon\x92t.mp3\nR\xF6yksopp.mp3\n",
                     {"/music/lists/Café.mp3", "/music/lists/Renée.mp3", "/music/lists/Don’t.mp3",
                      "/music/lists/Röyksopp.mp3"},
                     {}},
        PlaylistCase{"PlsByItsNumbers", PlaylistKind::Pls,
                     "[playlist]\nFile2=b.mp3\nTitle2=B\nFile1=/abs/a.mp3\nFile10=c.mp3\nNumberOfEntries=3\nVersion=2\n",
                     {"/abs/a.mp3", "/music/lists/b.mp3", "/music/lists/c.mp3"}, {}},
        // The content tells the format; the name only where it does not.
        PlaylistCase{"PlsNamedM3u", PlaylistKind::M3u, "\r\n[Playlist]\r\nFile1=a.mp3\r\nNumberOfEntries=1\r\n",
                     {"/music/lists/a.mp3"}, {}},
        PlaylistCase{"M3uNamedPls", PlaylistKind::Pls, "#EXTM3U\n#EXTINF:1,A\na.mp3\n", {"/music/lists/a.mp3"}, {}},
        PlaylistCase{"XspfNamedM3u", PlaylistKind::M3u, Xspf,
                     {"/home/u/春 - x.flac", "/music/lists/sub/B & C.mp3"}, {"http://radio.invalid/stream"}},
        PlaylistCase{"XspfByName", PlaylistKind::Xspf,
                     "<playlist version='1'><trackList><track><location>a&#x20;b.ogg</location></track>"
                     "<track><location><![CDATA[/abs/c&d.ogg]]></location></track></trackList></playlist>",
                     {"/music/lists/a b.ogg", "/abs/c&d.ogg"}, {}}),
    [](const ::testing::TestParamInfo<PlaylistCase>& info) { return std::string(info.param.Name); });

TEST(PlaylistText, M3u8IsUtf8OnlyAndOtherXmlIsRefused)
{
    EXPECT_NE(ParsePlaylist("Caf\xE9.mp3\n", PlaylistKind::M3u8, "/", false).Refusal, "");
    EXPECT_NE(ParsePlaylist(std::string("\xFF\xFE\x00\xDC", 4), PlaylistKind::M3u, "/", false).Refusal, "");  // lone surrogate
    const PlaylistEntries asx = ParsePlaylist("<?xml version=\"1.0\"?><asx><entry/></asx>", PlaylistKind::M3u, "/", false);
    EXPECT_NE(asx.Refusal, "");
    EXPECT_TRUE(asx.Missing.empty());
}

std::string Real(const std::string& path)
{
    return std::filesystem::canonical(path).string();
}

TEST(PlaylistFiles, MissingFilesAreToldAndLeftOut)
{
    TempDir tmp;
    const std::string lists = tmp.MakeDir("lists");
    const std::string music = tmp.MakeDir("music");
    WriteFile(music + "a.mp3", "a");
    WriteFile(music + "c.mp3", "c");
    WriteFile(lists + "party.m3u8", "#EXTM3U\n../music/c.mp3\n../music/gone.mp3\n" + music + "a.mp3\n../music\n");
    const PlaylistEntries read = ReadPlaylist(lists + "party.m3u8");
    EXPECT_EQ(read.Refusal, "");
    EXPECT_EQ(read.Paths, (std::vector<std::string>{Real(music + "c.mp3"), Real(music + "a.mp3")}));
    EXPECT_EQ(read.Missing, (std::vector<std::string>{"../music/gone.mp3", "../music"}));  // a folder is no file
    EXPECT_TRUE(PlaylistNotes(read).empty());

    EXPECT_NE(ReadPlaylist(tmp / "none.m3u").Refusal, "");
    EXPECT_NE(ReadPlaylist(music).Refusal, "");
    EXPECT_TRUE(IsPlaylistName("A.M3U8"));
    EXPECT_TRUE(IsPlaylistName("x.pls"));
    EXPECT_TRUE(IsPlaylistName("vlc.XSPF"));
    EXPECT_FALSE(IsPlaylistName("x.mp3"));
}

// A playlist in a folder reached through a symbolic link: its "../x.mp3" is the x beside the
// link's target, as the kernel finds it, and the list gets that path, not the letters' pl/x.mp3.
TEST(PlaylistFiles, EntriesAreThePathsTheKernelFinds)
{
    TempDir tmp;
    const std::string album = tmp.MakeDir("real/album");
    tmp.MakeDir("pl");
    WriteFile(tmp / "real/x.mp3", "x");
    WriteFile(album + "list.m3u", "../x.mp3\n./y.mp3\n");
    WriteFile(album + "y.mp3", "y");
    std::filesystem::create_directory_symlink(album, tmp / "pl/link");
    const PlaylistEntries read = ReadPlaylist(tmp / "pl/link/list.m3u");
    EXPECT_EQ(read.Missing, std::vector<std::string>{});
    EXPECT_EQ(read.Paths, (std::vector<std::string>{Real(tmp / "real/x.mp3"), Real(album) + "/y.mp3"}));
}

TEST(PlaylistFiles, PlaylistsNamedInAPlaylistAreReadInPlace)
{
    TempDir tmp;
    const std::string top = tmp.MakeDir("top");
    const std::string sub = tmp.MakeDir("top/sub");
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.ogg"})
        WriteFile(sub + name, name);
    // The child's entries are relative to its own folder.
    WriteFile(top + "all.m3u", "sub/a.mp3\nsub/inner.pls\nsub/d.xspf\nsub/a.mp3\n");
    WriteFile(sub + "inner.pls", "[playlist]\nFile1=b.mp3\nFile2=c.mp3\n");
    WriteFile(sub + "d.xspf", "<playlist><trackList><track><location>d.ogg</location></track></trackList></playlist>");
    const PlaylistEntries read = ReadPlaylist(top + "all.m3u");
    const std::string real = Real(sub) + "/";
    EXPECT_EQ(read.Paths, (std::vector<std::string>{real + "a.mp3", real + "b.mp3", real + "c.mp3", real + "d.ogg",
                                                    real + "a.mp3"}));
    EXPECT_TRUE(read.Skipped.empty());

    // a names b names a: b's entries once, and the second a named as skipped.
    WriteFile(top + "a.m3u", "sub/a.mp3\nb.m3u8\n");
    WriteFile(top + "b.m3u8", "sub/b.mp3\na.m3u\nsub/c.mp3\n");
    const PlaylistEntries cycle = ReadPlaylist(top + "a.m3u");
    EXPECT_EQ(cycle.Refusal, "");
    EXPECT_EQ(cycle.Paths, (std::vector<std::string>{real + "a.mp3", real + "b.mp3", real + "c.mp3"}));
    ASSERT_EQ(cycle.Skipped.size(), 1u);
    EXPECT_NE(cycle.Skipped[0].find(Real(top) + "/a.m3u"), std::string::npos) << cycle.Skipped[0];

    // A chain deeper than the limit is cut, and told; a child that cannot be read is told too.
    for (int i = 0; i < 12; ++i)
        WriteFile(top + "chain" + std::to_string(i) + ".m3u", "sub/d.ogg\nchain" + std::to_string(i + 1) + ".m3u\n");
    WriteFile(top + "chain12.m3u8", "");
    const PlaylistEntries deep = ReadPlaylist(top + "chain0.m3u");
    EXPECT_EQ(deep.Paths.size(), 9u);  // the top and eight levels below it
    ASSERT_EQ(deep.Skipped.size(), 1u);
    EXPECT_NE(deep.Skipped[0].find("chain9.m3u"), std::string::npos) << deep.Skipped[0];

    WriteFile(top + "bad.m3u8", "Caf\xE9.mp3\n");
    WriteFile(top + "outer.m3u", "bad.m3u8\nsub/a.mp3\n");
    const PlaylistEntries bad = ReadPlaylist(top + "outer.m3u");
    EXPECT_EQ(bad.Paths, std::vector<std::string>{real + "a.mp3"});
    ASSERT_EQ(bad.Skipped.size(), 1u);
    EXPECT_NE(bad.Skipped[0].find("bad.m3u8"), std::string::npos);
}

// VLC writes entries percent-encoded without a scheme; a file really named with a '%' stays found.
// macOS writes names decomposed (NFD), Windows in any letter case.
TEST(PlaylistFiles, EntriesNotThereAsWrittenAreFoundByALikeName)
{
    TempDir tmp;
    const std::string music = tmp.MakeDir("Music/Album");
    for (const char* name : {"a b.mp3", "100%25.mp3", "Café.mp3", "ガ.mp3", "Song.MP3", "X.mp3", "x.mp3"})
        WriteFile(music + name, "1");
    WriteFile(tmp / "list.m3u8",
              "Music/Album/a%20b.mp3\n"
              "Music/Album/100%25.mp3\n"
              "Music/Album/Cafe\xCC\x81.mp3\n"           // é as e and a combining acute
              "Music/Album/\xE3\x82\xAB\xE3\x82\x99.mp3\n"  // ガ as カ and a voiced mark
              "music/ALBUM/song.mp3\n"
              "Music/Album/X.MP3\n"                     // X.mp3 or x.mp3: cannot be told
              "Music\\Album/a b.mp3\n"                  // Windows separators beside a '/'
              "music/album\n");                          // a folder by its like name is still no file
    const PlaylistEntries read = ReadPlaylist(tmp / "list.m3u8");
    const std::string real = Real(music) + "/";
    EXPECT_EQ(read.Paths, (std::vector<std::string>{real + "a b.mp3", real + "100%25.mp3", real + "Café.mp3",
                                                    real + "ガ.mp3", real + "Song.MP3", real + "a b.mp3"}));
    EXPECT_EQ(read.Missing, (std::vector<std::string>{"Music/Album/X.MP3", "music/album"}));
    EXPECT_EQ(read.LikeNamed, 3u);
    ASSERT_EQ(PlaylistNotes(read).size(), 1u);
    EXPECT_NE(PlaylistNotes(read)[0].find("3"), std::string::npos);
}

TEST(PlaylistFiles, WrittenPlaylistReadsBack)
{
    // A name that starts with '#' (an empty prefix, a track named "#1") would read as a comment.
    const std::vector<std::string> names{"AA001_曲.mp3", "AA002_b c.mp3", "#1 hit.mp3"};
    const std::string bytes = WriteM3u8(names);
    EXPECT_EQ(bytes, "#EXTM3U\nAA001_曲.mp3\nAA002_b c.mp3\n./#1 hit.mp3\n");
    EXPECT_EQ(ParsePlaylist(bytes, PlaylistKind::M3u8, "/stick/", false).Paths,
              (std::vector<std::string>{"/stick/AA001_曲.mp3", "/stick/AA002_b c.mp3", "/stick/./#1 hit.mp3"}));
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
