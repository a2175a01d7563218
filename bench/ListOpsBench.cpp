// The list commands on 10,000 and 100,000 entries with every other entry selected: one place up
// and down, to the top and to the end, removing the selection, selecting all, and appending as
// many paths. Each must grow linearly with the list: the 100,000-entry time stays under 12 times
// the 10,000-entry one.
#include "core/ListOps.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace sortena;

namespace {

struct BenchList {
    EntryList DataList;
    std::vector<bool> SelList;
    std::int32_t SelCount = 0;

    ListRef Ref() { return {DataList, SelList, SelCount}; }
};

std::vector<std::string> Paths(std::size_t n)
{
    std::vector<std::string> paths;
    paths.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        paths.push_back("/home/user/Music/Album " + std::to_string(i / 12) + "/" + std::to_string(i) + " Track.mp3");
    return paths;
}

BenchList EveryOtherSelected(std::size_t n)
{
    BenchList list;
    AppendPaths(list.Ref(), Paths(n));
    for (std::size_t i = 0; i < n; i += 2) {
        list.SelList[i] = true;
        ++list.SelCount;
    }
    return list;
}

// Pushes the list out of the processor's caches, as it is when the user clicks a command: a
// 10,000-entry list would otherwise sit in the cache from its copy and look unfairly fast.
void EvictCaches()
{
    // A read and a write on every cache line: a large memset may bypass the caches altogether.
    static std::vector<char> buffer(std::size_t(96) << 20);
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        ++buffer[i];
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
}

// Runs the command on a fresh copy of the list each time, the copy and the eviction untimed. A fixed
// number of runs, as the untimed part costs more than the command.
template <typename Command>
void OnFreshList(benchmark::State& state, Command command)
{
    const BenchList base = EveryOtherSelected(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        BenchList list = base;
        EvictCaches();
        state.ResumeTiming();
        command(list.Ref());
        benchmark::DoNotOptimize(list.DataList);
        state.PauseTiming();
        list = BenchList{};  // the release of the copy is not timed either
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MoveUp(benchmark::State& state) { OnFreshList(state, [](ListRef l) { MoveUp(l); }); }
void BM_MoveDown(benchmark::State& state) { OnFreshList(state, [](ListRef l) { MoveDown(l); }); }
void BM_MoveTop(benchmark::State& state) { OnFreshList(state, [](ListRef l) { MoveTop(l); }); }
void BM_MoveBottom(benchmark::State& state) { OnFreshList(state, [](ListRef l) { MoveBottom(l); }); }
void BM_RemoveSelected(benchmark::State& state) { OnFreshList(state, [](ListRef l) { RemoveSelected(l); }); }

// Selecting all costs the same whatever is selected already: no fresh copy needed.
void BM_SelectAll(benchmark::State& state)
{
    BenchList list = EveryOtherSelected(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        SelectAll(list.Ref());
        benchmark::DoNotOptimize(list.SelList);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AppendPaths(benchmark::State& state)
{
    const std::vector<std::string> paths = Paths(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        BenchList list;
        AppendPaths(list.Ref(), paths);
        benchmark::DoNotOptimize(list.DataList);
        state.PauseTiming();
        list = BenchList{};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Five runs of each; the least time is the one least disturbed by whatever else the machine does.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(BM_MoveUp)->Apply(Sizes)->Iterations(200);
BENCHMARK(BM_MoveDown)->Apply(Sizes)->Iterations(200);
BENCHMARK(BM_MoveTop)->Apply(Sizes)->Iterations(200);
BENCHMARK(BM_MoveBottom)->Apply(Sizes)->Iterations(200);
BENCHMARK(BM_RemoveSelected)->Apply(Sizes)->Iterations(200);
BENCHMARK(BM_SelectAll)->Apply(Sizes);
BENCHMARK(BM_AppendPaths)->Apply(Sizes);

BENCHMARK_MAIN();
