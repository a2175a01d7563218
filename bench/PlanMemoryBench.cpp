// The memory a plan holds per entry, for 1,000,000 entries whose names and folders are about 30
// bytes each (30,000 folders), with one entry in ten selected and without a selection. The plan
// keeps no names and is the only form of plan, so there is nothing to set beside it: this is what a
// run of a long list holds beside the list. Planned without looking at the disk, so that what is
// counted is the plan itself, not what probing holds while it runs. The counters: bytes_per_entry
// held by the plan once made (malloc's count of what is in use, its heap and the blocks it mapped
// from the system for large requests both, before and after; the list excluded) and the time to
// make it.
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

// What malloc has handed out: from its heaps, and in blocks of their own mapped from the system,
// which large arrays get and the heap's count leaves out.
double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void BM_PlanHeld(benchmark::State& state)
{
    const bool selected = state.range(0) != 0;
    const PlanRequest request = Request(selected);
    (void)List();
    (void)EveryTenth();
    double bytesPerEntry = 0;
    for (auto _ : state) {
        std::optional<CopyPlan> plan;
        const double before = HeapInUse();
        plan.emplace(MakeCopyPlan(List(), request));
        const double after = HeapInUse();
        benchmark::DoNotOptimize(&*plan);
        bytesPerEntry = (after - before) / static_cast<double>(plan->Size());
        state.PauseTiming();
        plan.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_entry"] = bytesPerEntry;
    state.counters["entries"] = static_cast<double>(selected ? Entries / 10 : Entries);
}

}  // namespace

BENCHMARK(BM_PlanHeld)->ArgName("selected")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
