// Opening and saving a list file of 100,000 and of 1,000,000 entries, each beside the plain cost of
// the same bytes in one run:
//
//   BM_Open            opening the file (OpenListFile: read and turned into the list state) and,
//                      alternately, reading its bytes into the same kind of block as opening reads
//                      into, counting its line feeds and freeing the block. The
//                      counters give both medians and ratio = open / read; opening must keep at least
//                      half the plain read's speed (ratio at most 2).
//   BM_SaveDurably     saving the list (SaveListFile: the bytes through a temporary file, synced and
//                      renamed, the folder synced, as the window saves) and, alternately, writing
//                      the same bytes, already made, to a file with write, fdatasync and rename. The
//                      counters give both medians and ratio = save / write; at most 1.5.
//   BM_Parse           the list state from bytes already in memory
//   BM_CheckUtf8       only the check that the bytes are UTF-8, the first step of the parse
//   BM_MakeEntries     only making the entries from fields already split: the floor of a reader
//                      that gives the entries as the list holds them
//   BM_Serialize       the bytes from the list state, in memory
//
// Each reports entries/s and bytes/s of the file; the file's size is printed before its first run.
// The list is as people make them: photos and songs in folders of a hundred, Japanese and Latin
// names mixed (1,000,000 entries lie in 30,000 folders).
//
// glibc raises its allocation thresholds as large blocks come and go, so that each benchmark would
// run under a policy left behind by the ones before it (the load's figure changed by half with the
// order). The thresholds are fixed at their start-up values, which every benchmark then shares
// with the first load in a freshly started program: large blocks come fresh from the system.
//
// The files go under $SORTENA_BENCH_DIR, else /tmp, and are removed at exit.
#include "core/ListFile.h"
#include "core/Utf8.h"
#include "platform/System.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using namespace sortena;

namespace {

using Clock = std::chrono::steady_clock;

ListState MakeList(int count)
{
    ListState s;
    s.Header.OutDir = "/home/user/ピクチャ/フォトフレーム用/";
    s.Header.Format.PreStr = "旅行_";
    s.Header.Format.PstStr = "_";
    s.Header.Format.KetaNum = 7;
    s.Header.Format.InitNum = 1;
    s.Entries.reserve(static_cast<std::size_t>(count));
    char name[128];
    char path[160];
    for (int i = 0; i < count; ++i) {
        const int folder = i / 100;
        if (i % 3 == 0) {
            std::snprintf(name, sizeof name, "IMG_2024%02d%02d_%06d.jpg", 1 + folder % 12, 1 + folder % 28, i);
            std::snprintf(path, sizeof path, "/home/user/Pictures/2024/%03d/", folder);
        } else if (i % 3 == 1) {
            std::snprintf(name, sizeof name, "夏休み 沖縄 %05d.jpg", i);
            std::snprintf(path, sizeof path, "/home/user/写真/2024年 夏休み/%03d日目/", folder);
        } else {
            std::snprintf(name, sizeof name, "%02d 曲名 その%d.mp3", i % 20 + 1, i);
            std::snprintf(path, sizeof path, "/media/user/USB/ミュージック/アルバム %03d/", folder);
        }
        const char cate[] = {char('A' + i % 6), char('A' + (i / 6) % 6)};
        s.Entries.Append(path, name, std::string_view(cate, 2));
    }
    return s;
}

struct Sample {
    ListState List;
    std::string Bytes;
    std::string Path;  // the file, holding Bytes
};

std::string BenchDir;
std::vector<std::string> MadeFiles;

void RemoveBenchFiles()
{
    for (const std::string& f : MadeFiles)
        unlink(f.c_str());
    rmdir(BenchDir.c_str());
}

// The list of this many entries, its bytes and its file, made once per size.
const Sample& SampleOf(int count)
{
    static std::map<int, Sample> samples;
    auto it = samples.find(count);
    if (it != samples.end())
        return it->second;
    if (BenchDir.empty()) {
        const char* base = std::getenv("SORTENA_BENCH_DIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/sortena-listbench-XXXXXX";
        if (!mkdtemp(tmpl.data()))
            std::abort();
        BenchDir = tmpl;
        std::atexit(RemoveBenchFiles);
    }
    Sample& s = samples[count];
    s.List = MakeList(count);
    s.Bytes = WriteListFile(s.List);
    s.Path = BenchDir + "/list-" + std::to_string(count) + ".lst";
    MadeFiles.push_back(s.Path);
    if (platform::WriteFileAtomically(s.Path, s.Bytes) != platform::WriteOutcome::Written)
        std::abort();
    std::printf("list file: %d entries, %zu bytes (%.2f MB)\n", count, s.Bytes.size(), double(s.Bytes.size()) / 1e6);
    return s;
}

// The whole file into memory by plain reads, into the same kind of block as opening reads into
// (one not cleared first, mapped from the system when it is large), so that the two differ only by
// what opening does beyond reading.
void ReadWhole(const std::string& path, platform::FileBytes& out)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    struct stat st {};
    fstat(fd, &st);
    const auto size = static_cast<std::size_t>(st.st_size);
    out.Reserve(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, out.Data() + done, size - done);
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    out.SetSize(done);
    close(fd);
}

// The bytes to a temporary file beside path, synced and renamed over path.
bool WriteSyncRename(const std::string& path, const std::string& bytes)
{
    const std::string tmp = path + ".tmp";
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = fdatasync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    return ok && rename(tmp.c_str(), path.c_str()) == 0;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <class F>
double Seconds(F&& f)
{
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(benchmark::State& state, const Sample& s)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(s.Bytes.size()));
    state.counters["entries/s"] =
        benchmark::Counter(static_cast<double>(s.List.Entries.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// The timed side and its reference, the first of them a turn later each time; the iteration time
// is the timed side's. name_ms and reference_ms are their medians, ratio the first over the second.
template <class Timed, class Reference>
void Beside(benchmark::State& state, const char* name, const char* reference, Timed&& timed, Reference&& ref)
{
    std::vector<double> mine;
    std::vector<double> theirs;
    bool first = true;
    for (auto _ : state) {
        double m = 0;
        double t = 0;
        if (first) {
            m = timed();
            t = ref();
        } else {
            t = ref();
            m = timed();
        }
        first = !first;
        state.SetIterationTime(m);
        mine.push_back(m);
        theirs.push_back(t);
    }
    state.counters[std::string(name) + "_ms"] = 1000 * Median(mine);
    state.counters[std::string(reference) + "_ms"] = 1000 * Median(theirs);
    state.counters["ratio"] = Median(theirs) > 0 ? Median(mine) / Median(theirs) : 0;
}

void BM_Open(benchmark::State& state)
{
    const Sample& s = SampleOf(static_cast<int>(state.range(0)));
    Beside(
        state, "open", "read",
        [&] {
            ListFileReadResult r;
            const double seconds = Seconds([&] { r = OpenListFile(s.Path); });
            if (!r || r.State->Entries.size() != s.List.Entries.size())
                state.SkipWithError("the list did not read back");
            return seconds;  // freeing the list is no part of opening it
        },
        [&] {
            std::size_t lines = 0;
            const double seconds = Seconds([&] {
                platform::FileBytes bytes;
                ReadWhole(s.Path, bytes);
                const std::string_view view = bytes.View();
                lines = static_cast<std::size_t>(std::count(view.begin(), view.end(), '\n'));
            });
            benchmark::DoNotOptimize(lines);
            return seconds;
        });
    Report(state, s);
}
BENCHMARK(BM_Open)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

void BM_SaveDurably(benchmark::State& state)
{
    const Sample& s = SampleOf(static_cast<int>(state.range(0)));
    const std::string saved = s.Path + ".saved";
    const std::string written = s.Path + ".written";
    MadeFiles.push_back(saved);
    MadeFiles.push_back(written);
    Beside(
        state, "save", "write",
        [&] {
            std::string failure;
            const double seconds = Seconds([&] { failure = SaveListFile(saved, s.List.Header, s.List.Entries); });
            if (!failure.empty())
                state.SkipWithError("the list was not saved");
            return seconds;
        },
        [&] {
            bool ok = false;
            const double seconds = Seconds([&] { ok = WriteSyncRename(written, s.Bytes); });
            if (!ok)
                state.SkipWithError("the bytes were not written");
            return seconds;
        });
    Report(state, s);
}
BENCHMARK(BM_SaveDurably)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state)
{
    const Sample& s = SampleOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ListFileReadResult r = ReadListFile(s.Bytes);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        r = {};
        state.ResumeTiming();
    }
    Report(state, s);
}
BENCHMARK(BM_Parse)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_CheckUtf8(benchmark::State& state)
{
    const Sample& s = SampleOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bool utf8 = IsUtf8(s.Bytes);
        benchmark::DoNotOptimize(utf8);
        if (!utf8)
            state.SkipWithError("the list is not UTF-8");
    }
    Report(state, s);
}
BENCHMARK(BM_CheckUtf8)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_MakeEntries(benchmark::State& state)
{
    const Sample& s = SampleOf(static_cast<int>(state.range(0)));
    struct Fields {
        std::string_view Path, Name, Cate;
    };
    std::vector<Fields> fields;
    for (const EntryView e : s.List.Entries)
        fields.push_back({e.Path, e.Name, e.Cate});
    for (auto _ : state) {
        EntryList entries;
        entries.reserve(fields.size(), s.Bytes.size());
        for (const Fields& f : fields)
            entries.Append(f.Path, f.Name, f.Cate);
        benchmark::DoNotOptimize(entries);
        state.PauseTiming();
        entries = {};
        state.ResumeTiming();
    }
    Report(state, s);
}
BENCHMARK(BM_MakeEntries)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state)
{
    const Sample& s = SampleOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string bytes = WriteListFile(s.List);
        benchmark::DoNotOptimize(bytes);
    }
    Report(state, s);
}
BENCHMARK(BM_Serialize)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
