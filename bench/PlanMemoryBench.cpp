// The heap a plan holds per entry, for 1,000,000 entries whose names and folders are about 30 bytes
// each (30,000 folders): the compact plan sortena-copy makes, and the whole plan the window's
// preview and run make, each with one entry in ten selected and without a selection. Planned
// without looking at the disk, so that what is counted is the plan itself, not what probing
// holds while it runs. The counters: bytes_per_entry held by the plan once made (malloc's own
// count before and after, the list excluded) and the time to make it.
//
// Run: ./PlanMemoryBench
#include "core/CopyPlan.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <optional>
#include <vector>

using namespace sortena;

namespace {

constexpr std::size_t Entries = 1000000;

const EntryList& List()
{
    static const EntryList list = [] {
        EntryList l;
        l.reserve(Entries);
        for (std::size_t i = 0; i < Entries; ++i) {
            char folder[48];
            char name[48];
            std::snprintf(folder, sizeof folder, "/home/user/Music/album%05zu/", i % 30000);
            std::snprintf(name, sizeof name, "track%07zu-some-title.mp3", i);
            l.Append(folder, name, "AA");
        }
        return l;
    }();
    return list;
}

const std::vector<bool>& EveryTenth()
{
    static const std::vector<bool> selection = [] {
        std::vector<bool> s(Entries);
        for (std::size_t i = 0; i < Entries; i += 10)
            s[i] = true;
        return s;
    }();
    return selection;
}

PlanRequest Request(bool selected)
{
    PlanRequest request;
    request.Format.KetaNum = 7;
    request.OutDirText = "/media/player/Music";
    request.Probe = false;
    request.Selection = selected ? &EveryTenth() : nullptr;
    return request;
}

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

template <class Plan, class Make>
void Held(benchmark::State& state, Make&& make, std::size_t (*size)(const Plan&))
{
    const bool selected = state.range(0) != 0;
    const PlanRequest request = Request(selected);
    (void)List();
    (void)EveryTenth();
    double bytesPerEntry = 0;
    for (auto _ : state) {
        std::optional<Plan> plan;
        const std::size_t before = HeapInUse();
        plan.emplace(make(List(), request));
        const std::size_t after = HeapInUse();
        benchmark::DoNotOptimize(&*plan);
        bytesPerEntry = static_cast<double>(after - before) / static_cast<double>(size(*plan));
        state.PauseTiming();
        plan.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_entry"] = bytesPerEntry;
    state.counters["entries"] = static_cast<double>(selected ? Entries / 10 : Entries);
}

void BM_CompactPlanHeld(benchmark::State& state)
{
    Held<CompactPlan>(state, MakeCompactPlan, [](const CompactPlan& p) { return p.Size(); });
}

void BM_WholePlanHeld(benchmark::State& state)
{
    Held<CopyPlan>(state, MakeCopyPlan, [](const CopyPlan& p) { return p.Entries.size(); });
}

}  // namespace

BENCHMARK(BM_CompactPlanHeld)->ArgName("selected")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WholePlanHeld)->ArgName("selected")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
