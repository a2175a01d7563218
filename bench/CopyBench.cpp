// The copy run against cp on the same files, in one run: 2,000 files of 4 KiB, and 8 files of
// 64 MiB, each copied into an empty folder on the same file system as the sources. Every iteration
// does both, alternating which goes first, and syncs and empties the folders outside the timing, so
// neither pays for the other's write-back. The counters give each side's median time per run and
// the ratio of the medians, sortena / cp (medians, because other work on the machine makes single
// runs jump).
//
// The folders go under $SORTENA_BENCH_DIR, else /tmp. Run: ./CopyBench --benchmark_min_time=...
#include "CopyBenchFixture.h"
#include "core/CopyPlan.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace sortena::bench;

const SourceLayout Layout{
    .RootPrefix = "sortena-bench-", .NameFormat = "f%05d.bin", .Multiplier = 2654435761u, .Shift = 13};

struct FileSet : SourceFiles {
    sortena::EntryList List;
};

FileSet MakeFiles(int count, std::size_t size)
{
    FileSet set{MakeSourceFiles(Layout, count, size), {}};
    for (const std::string& name : set.Names)
        set.List.Append(set.Src, name, "AA");
    sync();
    return set;
}

double RunSortena(const FileSet& set, const std::string& out)
{
    auto start = Clock::now();
    sortena::PlanRequest request;
    request.OutDirText = out;
    request.Probe = true;  // as the window and sortena-copy run it: the plan looks at the files first
    sortena::CopyPlan plan = sortena::MakeCopyPlan(set.List, request);
    sortena::RunResult result = sortena::ExecutePlan(plan);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (result.Copied != set.List.size())
        std::fprintf(stderr, "sortena copied %zu of %zu\n", result.Copied, set.List.size());
    return seconds;
}

// cp's seconds, also when it failed: then it says so.
double RunCp(const FileSet& set, const std::string& out)
{
    std::vector<std::string> args{"cp", "--"};
    args.insert(args.end(), set.Paths.begin(), set.Paths.end());
    args.push_back(out + "/");
    const Process cp = Spawn(std::move(args), false);
    if (cp.Started && !cp.Succeeded)
        std::fprintf(stderr, "cp failed\n");
    return cp.Seconds;
}

void CopyAgainstCp(benchmark::State& state, int count, std::size_t size)
{
    const FileSet set = MakeFiles(count, size);
    Race(state, set, count, size,
         {{"sortena", set.OutSortena, [&] { return RunSortena(set, set.OutSortena); }},
          {"cp", set.OutCp, [&] { return RunCp(set, set.OutCp); }}});
}

void BM_SmallFiles(benchmark::State& state) { CopyAgainstCp(state, 2000, 4 << 10); }
void BM_LargeFiles(benchmark::State& state) { CopyAgainstCp(state, 8, std::size_t(64) << 20); }

}  // namespace

BENCHMARK(BM_SmallFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_LargeFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK_MAIN();
