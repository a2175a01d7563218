// Playlists and the paths they bring into the list: parsing an M3U8 of 100,000 and 1,000,000
// lines by their letters alone; the list's rule for as many paths in albums of 12 (each folder
// resolved once); and reading a playlist of 100,000 files that are there, each looked at and
// resolved, as adding it to the window or to sortena-copy's list does; and the same playlist in
// capitals, each entry then found by its like name in a folder of 10,000 files. Nothing is raced
// beside them: the figures (entries/s) stand alone, for a run of an older build to be set against.
#include "core/ListPath.h"
#include "core/Playlist.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace sortena;

namespace {

std::string Entry(std::size_t i, std::size_t perAlbum = 12)
{
    return "Album " + std::to_string(i / perAlbum) + "/" + std::to_string(i) + " Track.mp3";
}

std::string M3u8(std::size_t n, std::size_t perAlbum = 12, bool capitals = false)
{
    std::string text = "#EXTM3U\n";
    for (std::size_t i = 0; i < n; ++i) {
        std::string entry = Entry(i, perAlbum);
        if (capitals)
            std::transform(entry.begin(), entry.end(), entry.begin(), [](char c) { return std::toupper(c); });
        text += "#EXTINF:215,Artist - Title\n" + entry + "\n";
    }
    return text;
}

// A folder of n empty files in albums of perAlbum, with a playlist naming them and one naming them
// in capitals; removed at the end.
struct Library {
    std::filesystem::path Root;
    Library(std::size_t n, bool files, std::size_t perAlbum = 12)
    {
        char tmpl[] = "/tmp/sortena-bench-XXXXXX";
        Root = mkdtemp(tmpl);
        for (std::size_t i = 0; i < n; ++i) {
            if (i % perAlbum == 0)
                std::filesystem::create_directory(Root / ("Album " + std::to_string(i / perAlbum)));
            if (files)
                std::ofstream(Root / Entry(i, perAlbum));
        }
        std::ofstream(Root / "all.m3u8") << M3u8(n, perAlbum);
        std::ofstream(Root / "capitals.m3u8") << M3u8(n, perAlbum, true);
    }
    ~Library() { std::filesystem::remove_all(Root); }
};

void BM_ParseM3u8(benchmark::State& state)
{
    const std::string text = M3u8(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ParsePlaylist(text, PlaylistKind::M3u8, "/music/", false));
}
BENCHMARK(BM_ParseM3u8)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ResolveListPaths(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const Library library(n, false);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < n; ++i)
        paths.push_back((library.Root / Entry(i)).string());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copy = paths;
        state.ResumeTiming();
        ResolveListPaths(copy);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_ResolveListPaths)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ReadPlaylistOfFilesThere(benchmark::State& state)
{
    const Library library(static_cast<std::size_t>(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPlaylist((library.Root / "all.m3u8").string()));
}
BENCHMARK(BM_ReadPlaylistOfFilesThere)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ReadPlaylistByLikeNames(benchmark::State& state)
{
    const Library library(static_cast<std::size_t>(state.range(0)), true, 10'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPlaylist((library.Root / "capitals.m3u8").string()));
}
BENCHMARK(BM_ReadPlaylistByLikeNames)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
