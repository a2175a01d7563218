// The copy run against cp on the same files, in one run: 2,000 files of 4 KiB, and 8 files of
// 64 MiB, each copied into an empty folder on the same file system as the sources. Every iteration
// does both, alternating which goes first, and syncs and empties the folders outside the timing, so
// neither pays for the other's write-back. The counters give each side's median time per run and
// the ratio of the medians, sortena / cp (medians, because other work on the machine makes single
// runs jump).
//
// The folders go under $SORTENA_BENCH_DIR, else /tmp. Run: ./CopyBench --benchmark_min_time=...
#include "CopyPlan.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct FileSet {
    std::string Root;
    std::string Src;  // with a trailing slash
    std::vector<sortena::TData> List;
    std::vector<std::string> Paths;
};

std::string BenchRoot()
{
    const char* dir = std::getenv("SORTENA_BENCH_DIR");
    std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/sortena-bench-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        return {};
    return tmpl;
}

FileSet MakeFiles(int count, std::size_t size)
{
    FileSet set;
    set.Root = BenchRoot();
    set.Src = set.Root + "/src/";
    fs::create_directories(set.Src);
    std::string block(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        block[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%05d.bin", i);
        std::string path = set.Src + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        block[0] = static_cast<char>(i);  // no two files alike
        std::fwrite(block.data(), 1, block.size(), f);
        std::fclose(f);
        set.List.emplace_back(set.Src, name, "AA");
        set.Paths.push_back(path);
    }
    sync();
    return set;
}

void SyncFolder(const std::string& dir)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        syncfs(fd);
        close(fd);
    }
}

void EmptyFolder(const std::string& dir)
{
    SyncFolder(dir);
    fs::remove_all(dir);
    fs::create_directories(dir);
    SyncFolder(dir);
}

double RunSortena(const FileSet& set, const std::string& out)
{
    auto start = Clock::now();
    sortena::PlanRequest request;
    request.OutDirText = out;
    request.Probe = false;  // as the window runs it
    sortena::CopyPlan plan = sortena::MakeCopyPlan(set.List, request);
    sortena::RunResult result = sortena::ExecutePlan(plan);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (result.Copied != set.List.size())
        std::fprintf(stderr, "sortena copied %zu of %zu\n", result.Copied, set.List.size());
    return seconds;
}

double RunCp(const FileSet& set, const std::string& out)
{
    std::vector<char*> argv;
    std::string cp = "cp";
    std::string dashes = "--";
    argv.push_back(cp.data());
    argv.push_back(dashes.data());
    std::vector<std::string> args = set.Paths;
    for (std::string& a : args)
        argv.push_back(a.data());
    std::string target = out + "/";
    argv.push_back(target.data());
    argv.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "cp failed\n");
    return seconds;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void CopyAgainstCp(benchmark::State& state, int count, std::size_t size)
{
    FileSet set = MakeFiles(count, size);
    const std::string outSortena = set.Root + "/out-sortena";
    const std::string outCp = set.Root + "/out-cp";
    EmptyFolder(outSortena);
    EmptyFolder(outCp);
    std::vector<double> sortenaTimes;
    std::vector<double> cpTimes;
    long rounds = 0;
    for (auto _ : state) {
        double s = 0;
        double c = 0;
        if (rounds % 2 == 0) {
            s = RunSortena(set, outSortena);
            SyncFolder(outSortena);
            c = RunCp(set, outCp);
        } else {
            c = RunCp(set, outCp);
            SyncFolder(outCp);
            s = RunSortena(set, outSortena);
        }
        state.SetIterationTime(s);
        sortenaTimes.push_back(s);
        cpTimes.push_back(c);
        ++rounds;
        EmptyFolder(outSortena);
        EmptyFolder(outCp);
    }
    const double sortenaMedian = Median(sortenaTimes);
    const double cpMedian = Median(cpTimes);
    state.counters["sortena_ms"] = 1000.0 * sortenaMedian;
    state.counters["cp_ms"] = 1000.0 * cpMedian;
    state.counters["ratio"] = cpMedian > 0 ? sortenaMedian / cpMedian : 0;
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(size));
    fs::remove_all(set.Root);
}

void BM_SmallFiles(benchmark::State& state) { CopyAgainstCp(state, 2000, 4 << 10); }
void BM_LargeFiles(benchmark::State& state) { CopyAgainstCp(state, 8, std::size_t(64) << 20); }

}  // namespace

BENCHMARK(BM_SmallFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_LargeFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK_MAIN();
