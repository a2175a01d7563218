// Saving and loading a list file of 100,000 entries, against the plain cost of reading the same
// file's bytes and counting its lines. Loading must keep at least a third of the plain read's speed.
//
//   BM_ReadAndCountLines  read the file into memory and count its line feeds: the baseline
//   BM_Load               read the file into memory and turn it into the list state
//   BM_Parse              the list state from bytes already in memory
//   BM_CheckUtf8          only the check that the bytes are UTF-8, the first step of the parse
//   BM_MakeEntries        only making the 100,000 entries from fields already split: the floor of
//                         any reader that gives a vector of TData, whose strings each own their bytes
//   BM_Serialize          the bytes from the list state, in memory
//   BM_Save               the bytes written to the file (open, write, close)
//   BM_SaveDurably        the same through a temporary file, fsync and rename, as the window saves
//
// Each reports entries/s and bytes/s of the file; the file's size is printed before the run.
//
// glibc raises its allocation thresholds as large blocks come and go, so that each benchmark would
// run under a policy left behind by the ones before it (the load's figure changed by half with the
// order). The thresholds are fixed at their start-up values, which every benchmark then shares
// with the first load in a freshly started program: large blocks come fresh from the system.
#include "core/ListFile.h"
#include "core/Utf8.h"
#include "platform/System.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>
#include <string_view>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using namespace sortena;

namespace {

constexpr int EntryCount = 100'000;

// A list as people make them: photos and songs in dated folders, Japanese and Latin names mixed.
ListState MakeList()
{
    ListState s;
    s.Header.OutDir = "/home/user/ピクチャ/フォトフレーム用/";
    s.Header.Format.PreStr = "旅行_";
    s.Header.Format.PstStr = "_";
    s.Header.Format.KetaNum = 6;
    s.Header.Format.InitNum = 1;
    s.Entries.reserve(EntryCount);
    char name[128];
    char path[160];
    for (int i = 0; i < EntryCount; ++i) {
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
        std::string cate = {char('A' + i % 6), char('A' + (i / 6) % 6)};
        s.Entries.emplace_back(path, name, std::move(cate));
    }
    return s;
}

const ListState& List()
{
    static const ListState s = MakeList();
    return s;
}

const std::string& Bytes()
{
    static const std::string b = WriteListFile(List());
    return b;
}

std::string BenchDir;

void RemoveBenchDir()
{
    unlink((BenchDir + "/bench.lst").c_str());
    rmdir(BenchDir.c_str());
}

// The file, written once per run and removed at exit.
const std::string& FilePath()
{
    static const std::string path = [] {
        char tmpl[] = "/tmp/sortena-listbench-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        if (!dir)
            std::abort();
        BenchDir = dir;
        std::atexit(RemoveBenchDir);
        std::string p = BenchDir + "/bench.lst";
        if (platform::WriteFileAtomically(p, Bytes()) != platform::WriteOutcome::Written)
            std::abort();
        std::printf("list file: %d entries, %zu bytes (%.2f MB)\n", EntryCount, Bytes().size(),
                    double(Bytes().size()) / 1e6);
        return p;
    }();
    return path;
}

// The whole file into memory, as the window reads it.
std::string ReadWhole(const std::string& path)
{
    std::string out;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    struct stat st {};
    fstat(fd, &st);
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = read(fd, out.data() + done, out.size() - done);
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return out;
}

void Report(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Bytes().size()));
    state.counters["entries/s"] = benchmark::Counter(EntryCount, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadAndCountLines(benchmark::State& state)
{
    const std::string& path = FilePath();
    for (auto _ : state) {
        std::string bytes = ReadWhole(path);
        benchmark::DoNotOptimize(std::count(bytes.begin(), bytes.end(), '\n'));
    }
    Report(state);
}
BENCHMARK(BM_ReadAndCountLines)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state)
{
    const std::string& path = FilePath();
    for (auto _ : state) {
        std::string bytes = ReadWhole(path);
        ListFileReadResult r = ReadListFile(bytes);
        if (!r || r.State->Entries.size() != EntryCount)
            state.SkipWithError("the list did not read back");
        benchmark::DoNotOptimize(r);
        // Freeing the list is not part of loading it.
        state.PauseTiming();
        r = {};
        state.ResumeTiming();
    }
    Report(state);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state)
{
    const std::string& bytes = Bytes();
    for (auto _ : state) {
        ListFileReadResult r = ReadListFile(bytes);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        r = {};
        state.ResumeTiming();
    }
    Report(state);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_CheckUtf8(benchmark::State& state)
{
    const std::string& bytes = Bytes();
    for (auto _ : state) {
        bool utf8 = IsUtf8(bytes);
        benchmark::DoNotOptimize(utf8);
        if (!utf8)
            state.SkipWithError("the list is not UTF-8");
    }
    Report(state);
}
BENCHMARK(BM_CheckUtf8)->Unit(benchmark::kMillisecond);

void BM_MakeEntries(benchmark::State& state)
{
    struct Fields {
        std::string_view Path, Name, Cate;
    };
    std::vector<Fields> fields;
    for (const TData& e : List().Entries)
        fields.push_back({e.Path, e.Name, e.Cate});
    for (auto _ : state) {
        std::vector<TData> entries;
        entries.reserve(fields.size());
        for (const Fields& f : fields)
            entries.emplace_back(std::string(f.Path), std::string(f.Name), std::string(f.Cate));
        benchmark::DoNotOptimize(entries);
        state.PauseTiming();
        entries = {};
        state.ResumeTiming();
    }
    Report(state);
}
BENCHMARK(BM_MakeEntries)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state)
{
    const ListState& list = List();
    for (auto _ : state) {
        std::string bytes = WriteListFile(list);
        benchmark::DoNotOptimize(bytes);
    }
    Report(state);
}
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    const ListState& list = List();
    const std::string path = FilePath() + ".save";
    for (auto _ : state) {
        const std::string bytes = WriteListFile(list);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            state.SkipWithError("write failed");
        close(fd);
    }
    Report(state);
    unlink(path.c_str());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_SaveDurably(benchmark::State& state)
{
    const ListState& list = List();
    const std::string path = FilePath() + ".durable";
    for (auto _ : state) {
        if (platform::WriteFileAtomically(path, WriteListFile(list)) != platform::WriteOutcome::Written)
            state.SkipWithError("write failed");
    }
    Report(state);
    unlink(path.c_str());
}
BENCHMARK(BM_SaveDurably)->Unit(benchmark::kMillisecond);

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
