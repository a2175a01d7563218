// Converting 40 FLAC songs of 3 minutes to MP3 (V2): a run (ExecutePlan with a device that plays
// MP3), which converts on every core and publishes in list order, against the parallel floor,
// ffmpeg run over the same files by `xargs -P <cores>`, and against ConvertAudio one song after
// another. ratio = sortena / xargs; ratio_serial = sortena / one by one, to be read against
// 1 / cores; ratio_pool = sortena / ConvertAudio on every core in no order. The song is a tone under
// noise, linked 40 times, so every side reads it from the page cache. The folders go under
// $SORTENA_BENCH_DIR, else /tmp. Run: ./ConvertBench
#include "CopyBenchFixture.h"
#include "core/Conversion.h"
#include "core/CopyPlan.h"
#include "core/MediaTags.h"

#include <thread>

namespace {

using namespace sortena;
using namespace sortena::bench;

constexpr int kSongs = 40;

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

const std::string& Converter()
{
    static const std::string path = FindConverter();
    return path;
}

struct Songs : SourceFiles {
    std::string OutSerial;
    std::string OutPool;
};

Songs MakeSongs()
{
    Songs songs{MakeSourceFiles({"sortena-convert-bench-", "unused%d", 1, 0}, 0, 0), {}, {}};
    if (songs.Root.empty() || Converter().empty())
        return {};
    songs.OutSerial = songs.Root + "/out-serial";
    songs.OutPool = songs.Root + "/out-pool";
    const std::string base = songs.Root + "/song.flac";
    const Process made = Spawn({Converter(), "-nostdin", "-y", "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=180", "-f", "lavfi", "-i",
                                "anoisesrc=duration=180:color=pink:amplitude=0.2", "-filter_complex",
                                "amix=inputs=2,aformat=channel_layouts=stereo", "-ar", "44100", "-metadata",
                                "title=A song", base},
                               true);
    if (!made.Succeeded)
        return {};
    for (int i = 0; i < kSongs; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "song%02d.flac", i);
        std::filesystem::create_hard_link(base, songs.Src + name);
        songs.Names.push_back(name);
        songs.Paths.push_back(songs.Src + name);
    }
    SyncFolder(songs.Root);
    return songs;
}

bool ConvertOne(const Songs& songs, std::size_t i, const std::string& out, const platform::CancelSignal* cancel)
{
    const std::string target = out + "/" + songs.Names[i] + ".mp3";
    const int fd = open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const ConversionResult r = ConvertAudio(Converter(), songs.Paths[i], ConversionTarget{fd, {}}, AudioFormat::Mp3,
                                            2, ReadSongTags(songs.Paths[i]), cancel);
    close(fd);
    return r.Outcome == ConversionOutcome::Converted;
}

double Pooled(const Songs& songs)
{
    const auto start = Clock::now();
    const bool ok = EveryIndexInParallel(songs.Paths.size(), Cores(),
                                         [&](std::size_t i) { return ConvertOne(songs, i, songs.OutPool, nullptr); });
    return ok ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

double Run(const Songs& songs)
{
    EntryList list;
    for (const std::string& name : songs.Names)
        list.Append(songs.Src, name, "AA");
    PlanRequest request;
    request.OutDirText = songs.OutSortena;
    request.Device.Plays = *ParsePlayedFormats("mp3");
    request.AudioLength = &ReadAudioLength;
    const auto start = Clock::now();
    const RunResult run = ExecutePlan(MakeCopyPlan(list, request));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return run.Copied == songs.Names.size() ? seconds : -1;
}

double Serial(const Songs& songs)
{
    const auto start = Clock::now();
    for (std::size_t i = 0; i < songs.Paths.size(); ++i) {
        if (!ConvertOne(songs, i, songs.OutSerial, nullptr))
            return -1;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Xargs(const Songs& songs)
{
    const std::string script = "cd \"$1\" && ls | xargs -P " + std::to_string(Cores()) + " -I{} \"$3\" -nostdin " +
                               "-loglevel error -y -i {} -map 0:a:0 -c:a libmp3lame -q:a 2 -f mp3 \"$2\"/{}.mp3";
    const Process run = Spawn({"sh", "-c", script, "sh", songs.Src, songs.OutCp, Converter()}, true);
    return run.Succeeded ? run.Seconds : -1;
}

void BM_ConvertSongs(benchmark::State& state)
{
    const Songs songs = MakeSongs();
    if (songs.Root.empty()) {
        state.SkipWithError("the songs could not be made (is ffmpeg installed?)");
        return;
    }
    Race(state, songs, kSongs, 0,
         {{"sortena", songs.OutSortena, [&] { return Run(songs); }},
          {"xargs", songs.OutCp, [&] { return Xargs(songs); }},
          {"serial", songs.OutSerial, [&] { return Serial(songs); }},
          {"pool", songs.OutPool, [&] { return Pooled(songs); }}});
    state.counters["cores"] = Cores();
}

}  // namespace

BENCHMARK(BM_ConvertSongs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
